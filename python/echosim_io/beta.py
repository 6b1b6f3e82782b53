"""The nonlinear-parameter (beta) map file: echosim --nonlinearity, and the sampled
maps "beta_%03d.bin" / "beta.bin" that a run with "Save all the field computed"
writes beside its field files.

Layout, little-endian, no padding, 8 + 4 nbX nbZ bytes:
    int32               nbX (columns)
    int32               nbZ (rows)
    float32[nbX*nbZ]    beta = 1 + B/2A, row after row: value (ix, iz) at ix + iz * nbX

In numpy (C order) the values are therefore [iz, ix]. The file has no axes. For the
--nonlinearity input, echosim spreads the columns over the probe width
W = max(nbLines, nbActiveElements) * pitch and the rows from depth 0 to zMax (see
`input_map_axes`); a sampled map has one column per field-grid x and one row per
propagation plane.
"""

from dataclasses import dataclass

import numpy as np

from .binary import FLOAT32, INT32, BlockReader, positive_count, write_blocks


@dataclass
class BetaMap:
    values: np.ndarray  # (nbZ, nbX)

    @property
    def nbX(self):
        return self.values.shape[1]

    @property
    def nbZ(self):
        return self.values.shape[0]


def input_map_axes(beta_map, width, z_max):
    """Lateral and depth positions (metres) that echosim gives the columns and rows of
    a --nonlinearity map: x_i = (i - nbX // 2) * width / nbX, z_j = j / (nbZ - 1) * zMax."""
    dx = width / beta_map.nbX
    x = (np.arange(beta_map.nbX) - beta_map.nbX // 2) * dx
    z = np.arange(beta_map.nbZ) / max(beta_map.nbZ - 1, 1) * z_max
    return x, z


def read_beta_map(path):
    """Reads a beta map; raises FormatError naming the file when a size is not
    positive or the file does not hold exactly the values its header announces."""
    reader = BlockReader(path, "nonlinear-parameter file")
    nb_x, nb_z = reader.ints(2, "the nbX, nbZ header")
    positive_count(reader, nb_x, "nbX")
    positive_count(reader, nb_z, "nbZ")
    values = reader.floats(nb_x * nb_z, "the beta values").reshape(nb_z, nb_x)
    reader.finish()
    return BetaMap(values)


def write_beta_map(path, values):
    """Writes a map given as an array [iz, ix] (rows of constant depth)."""
    values = np.asarray(values, dtype=np.float32)
    if values.ndim != 2 or 0 in values.shape:
        raise ValueError(f"{path}: a beta map of shape {values.shape} is not (nbZ, nbX)")
    write_blocks(path, [(INT32, [values.shape[1], values.shape[0]]), (FLOAT32, values)])
