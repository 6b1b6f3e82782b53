import numpy as np
import pytest

from conftest import is_png
from echosim_io import (
    NlrfFile,
    PressureField,
    bmode_image,
    envelope,
    log_compress,
    save_bmode_png,
    save_field_png,
    scan_geometry,
)
from echosim_io.nlrf import HEADER_FIELDS

FS, C, F0, Z_MIN, PITCH = 40e6, 1540.0, 3.5e6, 0.01, 3e-4
STEP = C / (2 * FS)  # depth between samples


def pulse(samples, centre):
    """A 3.5 MHz echo with a Gaussian envelope of about one microsecond, centred on a
    (fractional) sample."""
    k = np.arange(samples) - centre
    return np.exp(-((k / 12.0) ** 2)) * np.cos(2 * np.pi * F0 / FS * k)


def image(data):
    header = dict.fromkeys(HEADER_FIELDS, 0.0)
    header.update(centralFrequency=F0, samplingFrequency=FS, soundSpeed=C, pitch=PITCH, zMin=Z_MIN)
    return NlrfFile(header, np.asarray(data, dtype=np.float32))


def brightest(picture):
    iz, ix = np.unravel_index(np.nanargmax(picture.decibels), picture.decibels.shape)
    return picture.x[ix], picture.z[iz]


def test_envelope_of_a_modulated_gaussian_is_the_gaussian():
    t = np.arange(1024)
    gaussian = np.exp(-(((t - 500) / 40.0) ** 2))
    np.testing.assert_allclose(envelope(gaussian * np.cos(0.6 * t)), gaussian, atol=2e-3)


def test_log_compression_is_decibels_below_the_peak_clipped_to_the_range():
    np.testing.assert_allclose(
        log_compress(np.array([10.0, 1.0, 0.1, 0.001, 0.0]), 40.0),
        [0.0, -20.0, -40.0, -40.0, -40.0],
    )


def test_linear_scan_puts_an_echo_under_its_line_at_its_depth():
    data = np.zeros((5, 1, 600))
    data[3, 0] = pulse(600, 200)
    x, z = brightest(bmode_image(image(data), scan_geometry(image(data), scan="linear")))
    assert x == pytest.approx(1 * PITCH)  # lines at (i - (L - 1) // 2) * pitch
    assert z == pytest.approx(Z_MIN + 200 * STEP, abs=STEP)


@pytest.mark.parametrize(
    "scan, line, angle, apex",
    [
        ("sectorial", 7, None, 0.04),
        ("phased", 9, np.radians(-30 + 9 * 6), 0.0),
    ],
)
def test_sector_scans_are_converted_to_the_true_position_of_an_echo(scan, line, angle, apex):
    nb_lines, sample = 11, 500
    data = np.zeros((nb_lines, 1, 900))
    data[line, 0] = pulse(900, sample)
    rf = image(data)
    geometry = scan_geometry(rf, scan=scan, radius=apex, angle_range=30.0)
    if angle is None:  # the lines of a curved array are one pitch apart on its face
        angle = (line - nb_lines // 2) * 2 * np.arcsin(PITCH / (2 * apex))
    picture = bmode_image(rf, geometry)
    pixel = picture.x[1] - picture.x[0]
    r = apex + Z_MIN + sample * STEP
    x, z = brightest(picture)
    assert x == pytest.approx(r * np.sin(angle), abs=1.5 * pixel)
    assert z == pytest.approx(r * np.cos(angle) - apex, abs=1.5 * pixel)
    assert np.isnan(picture.decibels[0, 0])  # a corner outside the fan


def test_plane_waves_compound_coherently_at_the_reflector_depth():
    angles = np.radians([-10.0, 0.0, 10.0])
    depth, samples, channels = 0.02, 800, 4
    data = np.zeros((3, channels, samples))
    for i, angle in enumerate(angles):
        # Trace samples of line i image the depths zMin cos(angle) + s c / (2 fs).
        data[i, :] = pulse(samples, (depth - Z_MIN * np.cos(angle)) / STEP)
    rf = image(data)
    picture = bmode_image(rf, scan_geometry(rf, scan="phased", angle_range=10.0, plane_wave=True))
    assert picture.decibels.shape == (samples, channels)
    # Taking the samples of every angle at zMin + s c / (2 fs) would put the echoes of
    # the steered lines 6 samples deeper and move the brightest depth.
    assert brightest(picture)[1] == pytest.approx(depth, abs=STEP)
    np.testing.assert_allclose(picture.x, (np.arange(channels) - 1.5) * PITCH)


def test_pictures_are_written_as_png(tmp_path):
    data = np.zeros((9, 1, 400))
    data[4, 0] = pulse(400, 150)
    rf = image(data)
    for scan in ("linear", "sectorial", "phased"):
        path = tmp_path / f"{scan}.png"
        save_bmode_png(rf, path, scan_geometry(rf, scan=scan, radius=0.03, angle_range=20.0))
        assert is_png(path)
    z = np.linspace(0.01, 0.03, 20, dtype=np.float32)
    peak = np.ones((20, 3, 8), dtype=np.float32)
    field = PressureField(
        np.linspace(-1e-3, 1e-3, 8),
        np.array([-3e-4, 0.0, 3e-4]),
        z,
        peak,
        0.1 * peak,
        peakExtra=peak,
    )
    save_field_png(field, tmp_path / "field.png")
    assert is_png(tmp_path / "field.png")
