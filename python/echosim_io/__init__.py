"""Readers and writers of the simulator's files, and PNG pictures of its results.

    from echosim_io import read_nlrf, read_settings, save_bmode_png, scan_geometry
    image = read_nlrf("nlrf_file/linear_merge.nlrf")
    settings = read_settings("save_settings.txt")
    save_bmode_png(image, "linear.png", scan_geometry(image, settings))
"""

from .beta import BetaMap, input_map_axes, read_beta_map, write_beta_map
from .bmode import (
    BModeImage,
    ScanGeometry,
    bmode_image,
    envelope,
    line_angles,
    line_positions,
    log_compress,
    save_bmode_png,
    scan_geometry,
)
from .errors import FormatError
from .field import PressureField, read_field, write_field
from .fieldplot import save_field_png
from .nlrf import HEADER_FIELDS, NlrfFile, read_nlrf, write_nlrf
from .scatterers import Scatterers, read_scatterers, write_scatterers
from .settings import Settings, read_settings

__all__ = [
    "BModeImage",
    "BetaMap",
    "FormatError",
    "HEADER_FIELDS",
    "NlrfFile",
    "PressureField",
    "ScanGeometry",
    "Scatterers",
    "Settings",
    "bmode_image",
    "envelope",
    "input_map_axes",
    "line_angles",
    "line_positions",
    "log_compress",
    "read_beta_map",
    "read_field",
    "read_nlrf",
    "read_scatterers",
    "read_settings",
    "save_bmode_png",
    "save_field_png",
    "scan_geometry",
    "write_beta_map",
    "write_field",
    "write_nlrf",
    "write_scatterers",
]
