"""The scatterer file (echosim --scatterers, psfbench's "cyst_scatterers.bin").

Layout, little-endian, no padding, 4 + 16 N bytes:
    int32          N
    float32[N]     x, lateral position (metres, 0 on the probe axis)
    float32[N]     y, elevation position (metres)
    float32[N]     z, depth (metres from the probe face)
    float32[N]     amplitude (signed reflectivity)

echosim silences, without removing them, reflectors with |y| > yMax, z <= zMin or
z > zMax (settings lines 29-31): a reflector placed exactly at zMin returns no echo.
"""

from dataclasses import dataclass

import numpy as np

from .binary import FLOAT32, INT32, BlockReader, write_blocks


@dataclass
class Scatterers:
    x: np.ndarray  # m
    y: np.ndarray  # m
    z: np.ndarray  # m
    amplitude: np.ndarray

    def __len__(self):
        return len(self.x)


def read_scatterers(path):
    """Reads a scatterer file; raises FormatError naming the file when N is negative
    or the file does not hold exactly 4 + 16 N bytes."""
    reader = BlockReader(path, "scatterer file")
    (count,) = reader.ints(1, "the reflector count N")
    if count < 0:
        reader.fail(f"the reflector count is {count}")
    arrays = [reader.floats(count, name) for name in ("x", "y", "z", "amplitude")]
    reader.finish()
    return Scatterers(*arrays)


def write_scatterers(path, scatterers):
    """Writes a set (any four equal-length arrays in metres) as a scatterer file."""
    arrays = [
        np.asarray(a, dtype=np.float32).ravel()
        for a in (scatterers.x, scatterers.y, scatterers.z, scatterers.amplitude)
    ]
    if len({len(a) for a in arrays}) != 1:
        raise ValueError(f"{path}: x, y, z and amplitude differ in length")
    write_blocks(path, [(INT32, [len(arrays[0])])] + [(FLOAT32, a) for a in arrays])
