"""PNG figures of images on regular grids, drawn without a display (Agg canvas)."""

import copy

import numpy as np
from matplotlib import colormaps
from matplotlib.backends.backend_agg import FigureCanvasAgg
from matplotlib.figure import Figure
from matplotlib.ticker import MaxNLocator

OUTSIDE_COLOUR = (0.16, 0.2, 0.28)


def grid_extent(x, z):
    """(left, right, bottom, top) in millimetres of pixels centred on the regular axes
    x and z (metres), z increasing downwards."""
    dx = x[1] - x[0] if len(x) > 1 else 1e-3
    dz = z[1] - z[0] if len(z) > 1 else 1e-3
    return (
        1e3 * (x[0] - dx / 2),
        1e3 * (x[-1] + dx / 2),
        1e3 * (z[-1] + dz / 2),
        1e3 * (z[0] - dz / 2),
    )


def save_image_panels(png_path, panels, title=None, dpi=120):
    """One row of images, each a dict of values[iz, ix], extent (from grid_extent), vmin,
    vmax, cmap, label (colour bar) and title; equal millimetres on both axes, so that
    the picture has the physical aspect ratio. NaN pixels (outside a scan-converted
    sector) are drawn in a dark blue-grey, apart from the black of no echo."""
    width = sum(abs(p["extent"][1] - p["extent"][0]) for p in panels)
    height = max(abs(p["extent"][2] - p["extent"][3]) for p in panels)
    figure_height = 6.0
    figure_width = min(max(figure_height * width / height + 1.6 * len(panels), 3.5), 18.0)
    figure = Figure(figsize=(figure_width, figure_height), layout="constrained")
    FigureCanvasAgg(figure)
    for index, panel in enumerate(panels, start=1):
        axes = figure.add_subplot(1, len(panels), index)
        cmap = copy.copy(colormaps[panel.get("cmap", "viridis")])
        cmap.set_bad(OUTSIDE_COLOUR)
        shown = axes.imshow(
            np.ma.masked_invalid(panel["values"]),
            extent=panel["extent"],
            cmap=cmap,
            vmin=panel.get("vmin"),
            vmax=panel.get("vmax"),
            aspect="equal",
            interpolation="nearest",
        )
        axes.set_xlabel("lateral x [mm]")
        axes.set_ylabel("depth z [mm]")
        axes.set_title(panel.get("title", ""))
        axes.xaxis.set_major_locator(MaxNLocator(5))
        figure.colorbar(shown, ax=axes, label=panel.get("label", ""), shrink=0.8)
    if title:
        figure.suptitle(title)
    figure.savefig(png_path, dpi=dpi)
