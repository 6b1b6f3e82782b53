"""The pressure-field file ("field_%03d.bin", or "<field filename>.bin" in one-way mode).

Layout, little-endian, no padding:
    7 int32    nbX, nbY, nbPlanes, nbT (1 when no time-resolved field follows),
               number of peak arrays (2, or 3 with peakExtra),
               1 when the time-resolved 3-D field follows, 1 when the reduced x-z-t field follows
    float32    xAxis[nbX], yAxis[nbY], planeZ[nbPlanes]                  (metres)
    float32    peakLinear, peakNonlinear[, peakExtra]  nbX*nbY*nbPlanes each (pascals),
               element (ix, iy, l) at ix + nbX * (iy + nbY * l)
    float32    fullField  nbX*nbY*nbPlanes*nbT,
               (ix, iy, l, it) at ix + nbX*(iy + nbY*(l + nbPlanes*it))
    float32    reducedField  nbX*nbPlanes*nbT, (ix, l, it) at ix + nbX*(l + nbPlanes*it)

In numpy (C order) the peak arrays are therefore [plane, y, x], fullField is
[t, plane, y, x] and reducedField [t, plane, x].
"""

from dataclasses import dataclass
from typing import Optional

import numpy as np

from .binary import FLOAT32, INT32, BlockReader, positive_count, write_blocks


@dataclass
class PressureField:
    xAxis: np.ndarray  # m, (nbX,)
    yAxis: np.ndarray  # m, (nbY,)
    planeZ: np.ndarray  # m, (nbPlanes,)
    peakLinear: np.ndarray  # Pa, (nbPlanes, nbY, nbX): peak over time of the fundamental
    peakNonlinear: np.ndarray  # Pa, same shape: nonlinear part (GASM) or total field (SVEA)
    peakExtra: Optional[np.ndarray] = None  # same shape, when the file carries a third peak array
    fullField: Optional[np.ndarray] = None  # Pa, (nbT, nbPlanes, nbY, nbX), retarded time
    reducedField: Optional[np.ndarray] = None  # Pa, (nbT, nbPlanes, nbX), one y row
    # Word 4: time samples of the time-resolved field; a file keeps the count of a field
    # that was in memory but not written, and holds 1 when there was none.
    nbT: int = 1

    @property
    def shape(self):
        """(nbPlanes, nbY, nbX) of the peak arrays."""
        return (len(self.planeZ), len(self.yAxis), len(self.xAxis))


def read_field(path):
    """Reads a pressure-field file with all its optional blocks; raises FormatError
    naming the file when a size or flag is impossible or the file is short or long."""
    reader = BlockReader(path, "pressure-field file")
    nb_x, nb_y, nb_planes, nb_t, nb_peaks, has_full, has_reduced = reader.ints(
        7, "the 7-word header"
    )
    positive_count(reader, nb_x, "nbX (word 1)")
    positive_count(reader, nb_y, "nbY (word 2)")
    positive_count(reader, nb_planes, "nbPlanes (word 3)")
    positive_count(reader, nb_t, "nbT (word 4)")
    if nb_peaks not in (2, 3):
        reader.fail(f"word 5 (number of peak arrays) is {nb_peaks}, 2 or 3 is needed")
    for word, flag in ((6, has_full), (7, has_reduced)):
        if flag not in (0, 1):
            reader.fail(f"word {word} is {flag}, a flag of 0 or 1 is needed")
    volume = (nb_planes, nb_y, nb_x)
    count = nb_x * nb_y * nb_planes
    x_axis = reader.floats(nb_x, "xAxis")
    y_axis = reader.floats(nb_y, "yAxis")
    plane_z = reader.floats(nb_planes, "planeZ")
    peaks = [reader.floats(count, name).reshape(volume) for name in ("peakLinear", "peakNonlinear")]
    extra = reader.floats(count, "peakExtra").reshape(volume) if nb_peaks == 3 else None
    full = reader.floats(count * nb_t, "fullField").reshape((nb_t,) + volume) if has_full else None
    reduced = (
        reader.floats(nb_x * nb_planes * nb_t, "reducedField").reshape(nb_t, nb_planes, nb_x)
        if has_reduced
        else None
    )
    reader.finish()
    return PressureField(x_axis, y_axis, plane_z, peaks[0], peaks[1], extra, full, reduced, nb_t)


def write_field(path, field):
    """Writes `field` with every optional array it holds."""
    nb_planes, nb_y, nb_x = field.shape
    volume = (nb_planes, nb_y, nb_x)
    peaks = [field.peakLinear, field.peakNonlinear]
    if field.peakExtra is not None:
        peaks.append(field.peakExtra)
    for peak in peaks:
        if np.shape(peak) != volume:
            raise ValueError(f"{path}: a peak array of shape {np.shape(peak)} is not {volume}")
    timed = [a for a in (field.fullField, field.reducedField) if a is not None]
    nb_t = np.shape(timed[0])[0] if timed else int(field.nbT)
    expected = []
    if field.fullField is not None:
        expected.append((field.fullField, (nb_t,) + volume))
    if field.reducedField is not None:
        expected.append((field.reducedField, (nb_t, nb_planes, nb_x)))
    for array, shape in expected:
        if np.shape(array) != shape:
            raise ValueError(
                f"{path}: a time-resolved field of shape {np.shape(array)} is not {shape}"
            )
    header = [
        nb_x,
        nb_y,
        nb_planes,
        nb_t,
        len(peaks),
        int(field.fullField is not None),
        int(field.reducedField is not None),
    ]
    blocks = [(INT32, header)]
    blocks += [(FLOAT32, a) for a in (field.xAxis, field.yAxis, field.planeZ)]
    blocks += [(FLOAT32, a) for a in peaks + [e for e, _ in expected]]
    write_blocks(path, blocks)
