"""PNG of the peak-pressure maps of a pressure-field file, in the x-z plane: peakLinear
(the fundamental), peakNonlinear (the nonlinear part with GASM, the total field with
SVEA) and peakExtra when the file carries it."""

import numpy as np

from .figures import grid_extent, save_image_panels

PEAK_ARRAYS = ("peakLinear", "peakNonlinear", "peakExtra")


def save_field_png(field, png_path, y_index=None):
    """Writes one panel per peak array, in kPa, over lateral x and depth z (downwards,
    physical aspect) at the elevation row `y_index` (default: the row nearest y = 0)."""
    if y_index is None:
        y_index = int(np.argmin(np.abs(field.yAxis)))
    extent = grid_extent(field.xAxis, field.planeZ)
    panels = []
    for name in PEAK_ARRAYS:
        peak = getattr(field, name)
        if peak is None:
            continue
        values = 1e-3 * peak[:, y_index, :]
        panels.append(
            dict(
                values=values,
                extent=extent,
                vmin=0.0,
                vmax=float(np.max(values)) or 1.0,
                cmap="inferno",
                label="kPa",
                title=name,
            )
        )
    save_image_panels(
        png_path, panels, title=f"peak pressure over time, y = {1e3 * field.yAxis[y_index]:.2f} mm"
    )
