"""B-mode pictures of an .nlrf image: envelope, log compression, scan conversion.

Where the samples lie (sample s images the depth d_s = zMin + s c / (2 fs) along its line):
- linear scan: line i is the vertical line x = (i - (L - 1) // 2) * pitch;
- sectorial scan (curved array of radius R): line i leaves the probe face along the
  radius at angle (i - L // 2) * dtheta from the axis, dtheta = 2 acos(sqrt(R^2 - p^2/4) / R)
  (one pitch seen from the centre of curvature): (x, z) = ((R + d) sin, (R + d) cos - R);
- phased array: line i is steered by -A + i * 2A / (L - 1) (A the angle range, one line:
  A itself) from the array centre: (x, z) = (d sin, d cos);
- phased-array plane waves (K traces a line, one per element position x_l): trace l of
  line i is the image of the vertical x = x_l at the depths zMin cos(angle) + s c / (2 fs);
  the lines are summed (coherent compounding) before the envelope is taken.
Per-element (pre-beamformed) data are shown by their centre channel K // 2, as rfstitch does.
"""

from dataclasses import dataclass

import numpy as np

from .figures import grid_extent, save_image_panels
from .nlrf import NlrfFile


@dataclass
class ScanGeometry:
    kind: str  # "linear", "sectorial" or "phased"
    pitch: float  # m
    radius: float = 0.0  # m, curved array
    angle_range: float = 0.0  # degrees, phased array
    plane_wave: bool = False


def scan_geometry(nlrf, settings=None, scan=None, radius=None, angle_range=None, plane_wave=None):
    """The scan of an image: from the settings file it was computed with, or given.
    `radius` in metres (echosim --sectorial takes millimetres), `angle_range` in degrees."""
    if scan is None:
        scan = settings.scan if settings is not None else "linear"
    if scan not in ("linear", "sectorial", "phased"):
        raise ValueError(f"scan {scan!r} is not linear, sectorial or phased")
    if radius is None:
        radius = settings.si("sectorialRadius") if settings is not None else 0.0
    if angle_range is None:
        angle_range = settings["phasedArrayAngle"] if settings is not None else 0.0
    if plane_wave is None:
        plane_wave = settings.plane_wave if settings is not None else False
    pitch = nlrf.header["pitch"]
    if scan == "sectorial" and not radius > 0.5 * pitch:
        raise ValueError(f"a sectorial scan needs a radius above half the pitch, not {radius} m")
    if scan == "phased" and nlrf.nb_lines > 1 and not abs(angle_range) > 0:
        raise ValueError("a phased-array scan of several lines needs a non-zero angle range")
    return ScanGeometry(scan, pitch, radius, angle_range, plane_wave and scan == "phased")


def line_positions(geometry, nb_lines):
    """x of the lines of a linear scan, metres."""
    return (np.arange(nb_lines) - (nb_lines - 1) // 2) * geometry.pitch


def line_angles(geometry, nb_lines):
    """Angle of every line from the probe axis, radians (positive towards +x)."""
    index = np.arange(nb_lines)
    if geometry.kind == "sectorial":
        r, p = geometry.radius, geometry.pitch
        step = 2.0 * np.arccos(np.sqrt(r * r - 0.25 * p * p) / r)
        return (index - nb_lines // 2) * step
    if geometry.kind == "phased":
        if nb_lines == 1:
            return np.radians([geometry.angle_range])
        a = abs(geometry.angle_range)
        return np.radians(-a + index * 2.0 * a / (nb_lines - 1))
    return np.zeros(nb_lines)


def envelope(rf):
    """Magnitude of the analytic signal along the last axis (FFT Hilbert transform)."""
    rf = np.asarray(rf, dtype=np.float64)
    n = rf.shape[-1]
    spectrum = np.fft.fft(rf, axis=-1)
    weight = np.zeros(n)
    weight[0] = 1.0
    weight[1 : (n + 1) // 2] = 2.0
    if n % 2 == 0:
        weight[n // 2] = 1.0
    return np.abs(np.fft.ifft(spectrum * weight, axis=-1))


def log_compress(amplitude, dynamic_range=40.0):
    """dB relative to the largest value, clipped to [-dynamic_range, 0]."""
    peak = np.nanmax(amplitude)
    if not peak > 0:
        return np.full(np.shape(amplitude), -float(dynamic_range))
    with np.errstate(divide="ignore"):
        decibels = 20.0 * np.log10(amplitude / peak)
    return np.clip(decibels, -dynamic_range, 0.0)


@dataclass
class BModeImage:
    """A picture on a regular grid: `decibels[iz, ix]` (NaN outside the scanned region)
    at the pixel centres `x` and `z` (metres, z the depth, increasing downwards)."""

    decibels: np.ndarray
    x: np.ndarray
    z: np.ndarray

    @property
    def extent(self):
        """(left, right, bottom, top) in millimetres, pixel edges, for imshow."""
        return grid_extent(self.x, self.z)


def _sample_step(nlrf):
    return 0.5 * nlrf.header["soundSpeed"] / nlrf.header["samplingFrequency"]


def _compound_plane_waves(nlrf, geometry):
    """Sum of the lines' plane-wave traces on the common depths zMin + s c / (2 fs)."""
    depths = nlrf.depths()
    step = _sample_step(nlrf)
    compound = np.zeros((nlrf.nb_channels, nlrf.nb_samples))
    for angle, traces in zip(line_angles(geometry, nlrf.nb_lines), nlrf.data):
        own = nlrf.header["zMin"] * np.cos(angle) + np.arange(nlrf.nb_samples) * step
        for l, trace in enumerate(traces):
            compound[l] += np.interp(depths, own, trace, left=0.0, right=0.0)
    return compound


def _scan_convert(amplitude, angles, first_radius, radius_step, apex_z, nb_pixels):
    """Moves amplitude[line, sample] of two or more lines fanning out from (0, apex_z) at `angles`,
    sample s at the distance first_radius + s * radius_step from the apex, onto a
    square-pixel Cartesian grid; pixels outside the fan are NaN."""
    nb_lines, nb_samples = amplitude.shape
    radii = first_radius + radius_step * np.array([0, nb_samples - 1])
    corners_x = np.outer(radii, np.sin(angles)).ravel()
    corners_z = np.outer(radii, np.cos(angles)).ravel() + apex_z
    # The deepest point of the fan may lie on the axis, between the outer lines.
    z_bottom = max(corners_z.max(), radii[1] + apex_z if angles[0] <= 0 <= angles[-1] else -np.inf)
    x_left, x_right = corners_x.min(), corners_x.max()
    z_top = corners_z.min()
    pixel = max(x_right - x_left, z_bottom - z_top) / nb_pixels
    x = np.arange(x_left, x_right + pixel / 2, pixel)
    z = np.arange(z_top, z_bottom + pixel / 2, pixel)
    gx, gz = np.meshgrid(x, z)
    theta = np.arctan2(gx, gz - apex_z)
    sample = (np.hypot(gx, gz - apex_z) - first_radius) / radius_step
    line = np.interp(theta, angles, np.arange(nb_lines), left=-1.0, right=-1.0)
    inside = (line >= 0) & (sample >= 0) & (sample <= nb_samples - 1)
    l0 = np.clip(np.floor(line).astype(int), 0, nb_lines - 2)
    s0 = np.clip(np.floor(sample).astype(int), 0, nb_samples - 2)
    fl = np.clip(line - l0, 0.0, 1.0)
    fs = np.clip(sample - s0, 0.0, 1.0)
    l1 = l0 + 1
    value = (1 - fl) * ((1 - fs) * amplitude[l0, s0] + fs * amplitude[l0, s0 + 1]) + fl * (
        (1 - fs) * amplitude[l1, s0] + fs * amplitude[l1, s0 + 1]
    )
    return np.where(inside, value, np.nan), x, z


def bmode_image(nlrf: NlrfFile, geometry=None, dynamic_range=40.0, channel=None, nb_pixels=800):
    """The log-compressed B-mode picture of an image, scan-converted for sectorial and
    phased-array scans. `channel` picks the trace of per-element data (default K // 2)."""
    if geometry is None:
        geometry = scan_geometry(nlrf)
    depths = nlrf.depths()
    if geometry.plane_wave and nlrf.nb_channels > 1:
        amplitude = envelope(_compound_plane_waves(nlrf, geometry))
        x = (np.arange(nlrf.nb_channels) - (nlrf.nb_channels - 1) / 2) * geometry.pitch
        return BModeImage(log_compress(amplitude.T, dynamic_range), x, depths)
    if nlrf.nb_samples < 2:
        raise ValueError("a B-mode picture needs at least 2 samples per line")
    picked = nlrf.nb_channels // 2 if channel is None else channel
    if not 0 <= picked < nlrf.nb_channels:
        raise ValueError(f"channel {picked} is not among the {nlrf.nb_channels} of each line")
    amplitude = envelope(nlrf.data[:, picked, :])
    if geometry.kind == "linear" or nlrf.nb_lines < 2:
        # A single steered line has no fan to fill: it is shown as a vertical strip.
        x = line_positions(geometry, nlrf.nb_lines)
        return BModeImage(log_compress(amplitude.T, dynamic_range), x, depths)
    angles = line_angles(geometry, nlrf.nb_lines)
    apex = -geometry.radius if geometry.kind == "sectorial" else 0.0
    converted, x, z = _scan_convert(
        amplitude, angles, depths[0] - apex, _sample_step(nlrf), apex, nb_pixels
    )
    return BModeImage(log_compress(converted, dynamic_range), x, z)


def save_bmode_png(nlrf, png_path, geometry=None, dynamic_range=40.0, channel=None, title=None):
    """Writes the B-mode picture as a PNG: depth downwards, physical aspect ratio, mm axes."""
    image = bmode_image(nlrf, geometry, dynamic_range, channel)
    panel = dict(
        values=image.decibels,
        extent=image.extent,
        vmin=-dynamic_range,
        vmax=0.0,
        cmap="gray",
        label="dB",
        title=title or f"B-mode, {dynamic_range:g} dB",
    )
    save_image_panels(png_path, [panel])
    return image
