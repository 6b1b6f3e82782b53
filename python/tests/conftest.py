"""Shared fixtures: the package from this tree, and the built programs."""

import os
import pathlib
import sys

import pytest

PYTHON_DIR = pathlib.Path(__file__).resolve().parents[1]
REPO_DIR = PYTHON_DIR.parent
sys.path.insert(0, str(PYTHON_DIR))


def program(name):
    """Path of a built program: ECHOSIM_BIN_DIR, else the Release build in build/."""
    directory = pathlib.Path(os.environ.get("ECHOSIM_BIN_DIR", REPO_DIR / "build")).resolve()
    path = directory / name
    if not os.access(path, os.X_OK):
        pytest.skip(f"{path} is not built (set ECHOSIM_BIN_DIR to the directory of the programs)")
    return path


def is_png(path):
    with open(path, "rb") as file:
        return file.read(8) == b"\x89PNG\r\n\x1a\n"
