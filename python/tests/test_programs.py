"""The readers against files written by the built echosim and rfstitch: a three-line
linear scan of two reflectors on the axis, on a tiny grid."""

import subprocess

import numpy as np
import pytest

from conftest import REPO_DIR, is_png, program
from echosim_io import (
    Scatterers,
    Settings,
    envelope,
    read_beta_map,
    read_field,
    read_nlrf,
    read_settings,
    save_bmode_png,
    save_field_png,
    scan_geometry,
    write_beta_map,
    write_field,
    write_scatterers,
)

REFLECTOR_DEPTHS = (0.013, 0.017)  # m
TINY = dict(
    pitch=300.0,
    kerf=30.0,
    height=4.0,
    transmitFocusZ=15.0,
    elevationFocus=15.0,
    nbActiveElements=8,
    nbLines=3,
    nbCycles=2.0,
    initialPressure=100.0,
    nbX=32,
    nbY=4,
    nbZ=21,
    nbT=128,
    dz=0.5,
    xMax=5.0,
    yMax=1.5,
    zMin=10.0,
    zMax=20.0,
    imageName="tiny",
    saveAllField=1,
    doNonlinearPropagation=1,
)


def tiny_settings(**changes):
    """The linear example's settings on the tiny grid, with `changes`."""
    settings = read_settings(REPO_DIR / "examples" / "linear" / "save_settings.txt")
    for key, value in {**TINY, **changes}.items():
        settings[key] = value
    return settings


def run(arguments, directory, expect_success=True):
    result = subprocess.run(
        [str(a) for a in arguments], cwd=directory, capture_output=True, text=True, timeout=120
    )
    if expect_success:
        assert result.returncode == 0, result.stdout + result.stderr
    return result


@pytest.fixture(scope="module")
def scan(tmp_path_factory):
    """Runs echosim on every line (storing the field) and rfstitch in a fresh directory."""
    echosim, rfstitch = program("echosim"), program("rfstitch")
    directory = tmp_path_factory.mktemp("scan")
    (directory / "nlrf_file").mkdir()
    settings = tiny_settings()
    settings.write(directory / "save_settings.txt")
    count = len(REFLECTOR_DEPTHS)
    write_scatterers(
        directory / "scatterers.bin",
        Scatterers(np.zeros(count), np.zeros(count), REFLECTOR_DEPTHS, np.ones(count)),
    )
    write_beta_map(directory / "beta.bin", np.full((4, 4), 3.5))
    options = ["--scatterers", "scatterers.bin", "--nonlinearity", "beta.bin"]
    run([echosim, "--path", "save_settings.txt", *options], directory)
    run([rfstitch, "--setting", "save_settings.txt"], directory)
    return directory, settings, echosim, options


def test_line_files_carry_the_settings_and_one_line_each(scan):
    directory, settings, _, _ = scan
    for line in (1, 2, 3):
        image = read_nlrf(directory / "nlrf_file" / f"tiny_line{line:03d}.nlrf")
        assert (image.nb_lines, image.nb_channels) == (1, 1)
        header = image.header
        assert header["nbLines"] == 3 and header["nbActiveElements"] == 8
        for key in ("samplingFrequency", "soundSpeed", "zMin", "zMax", "pitch", "centralFrequency"):
            assert header[key] == pytest.approx(settings.si(key), rel=1e-6)
        assert np.all(np.isfinite(image.data)) and np.any(image.data)


def test_the_merged_file_is_the_lines_in_order(scan):
    directory = scan[0]
    merged = read_nlrf(directory / "nlrf_file" / "tiny_merge.nlrf")
    assert merged.nb_lines == 3 and merged.header["nbLines"] == 3
    for line in (1, 2, 3):
        single = read_nlrf(directory / "nlrf_file" / f"tiny_line{line:03d}.nlrf")
        np.testing.assert_array_equal(merged.data[line - 1], single.data[0])


def test_echoes_arrive_at_the_two_way_time_of_the_reflector_depth(scan):
    directory, settings, _, _ = scan
    image = read_nlrf(directory / "nlrf_file" / "tiny_merge.nlrf")
    times, amplitude = image.sample_times(), envelope(image.data[1, 0])
    c, fs = settings.si("soundSpeed"), settings.si("samplingFrequency")
    pulse_duration = settings["nbCycles"] / settings.si("centralFrequency")
    peaks = []
    for depth in REFLECTOR_DEPTHS:
        # The echo of a reflector at depth z starts at 2 z / c; its envelope peaks
        # within the pulse that follows.
        window = np.abs(times - 2 * depth / c - pulse_duration / 2) < pulse_duration
        peak = times[np.argmax(np.where(window, amplitude, 0.0))]
        assert 0.0 < peak - 2 * depth / c < pulse_duration
        peaks.append(peak)
    assert peaks[1] - peaks[0] == pytest.approx(2 * np.diff(REFLECTOR_DEPTHS)[0] / c, abs=1.0 / fs)


def test_the_stored_field_and_sampled_beta_map_read_on_the_settings_grid(scan, tmp_path):
    directory, settings, _, _ = scan
    field = read_field(directory / "field_000.bin")
    assert field.shape == (settings["nbZ"], settings["nbY"], settings["nbX"])
    np.testing.assert_allclose(field.planeZ, np.linspace(0.01, 0.02, settings["nbZ"]), atol=1e-7)
    half_aperture = (settings["nbActiveElements"] - 1) / 2 * settings.si("pitch")
    np.testing.assert_allclose(field.xAxis[[0, -1]], [-half_aperture, half_aperture], rtol=1e-5)
    assert field.fullField is None and field.peakLinear.max() > 0
    write_field(tmp_path / "again.bin", field)
    assert (tmp_path / "again.bin").read_bytes() == (directory / "field_000.bin").read_bytes()
    save_field_png(field, tmp_path / "field.png")
    assert is_png(tmp_path / "field.png")
    beta = read_beta_map(directory / "beta_000.bin")
    assert beta.nbX == settings["nbX"] and np.all(beta.values == 3.5)


def test_line_32_at_zero_reads_the_field_an_earlier_run_stored(scan, tmp_path):
    """ "Do nonlinear propagation" = 0: the line is synthesised from field_000.bin."""
    directory, settings, echosim, options = scan
    reuse = Settings(dict(settings.values))
    reuse["doNonlinearPropagation"] = 0
    reuse.write(directory / "reuse_settings.txt")
    computed = read_nlrf(directory / "nlrf_file" / "tiny_line002.nlrf").data
    run([echosim, "--path", "reuse_settings.txt", "--i_line", "2", *options], directory)
    np.testing.assert_array_equal(
        read_nlrf(directory / "nlrf_file" / "tiny_line002.nlrf").data, computed
    )
    # Without a stored field there is nothing to read: the run fails and names the file.
    fresh = tmp_path / "fresh"
    (fresh / "nlrf_file").mkdir(parents=True)
    for name in ("reuse_settings.txt", "scatterers.bin", "beta.bin"):
        (fresh / name).write_bytes((directory / name).read_bytes())
    result = run(
        [echosim, "--path", "reuse_settings.txt", "--i_line", "2", *options],
        fresh,
        expect_success=False,
    )
    assert result.returncode != 0 and "field_000.bin" in result.stdout


def test_a_b_mode_png_of_the_merged_image(scan, tmp_path):
    directory, settings, _, _ = scan
    merged = read_nlrf(directory / "nlrf_file" / "tiny_merge.nlrf")
    save_bmode_png(merged, tmp_path / "tiny.png", scan_geometry(merged, settings))
    assert is_png(tmp_path / "tiny.png")


@pytest.mark.parametrize("scan_type, radius, line", [(2, 0.0, 8), (1, 40.0, 8)])
def test_a_reflector_is_drawn_where_it_lies_in_a_sector_scan(tmp_path, scan_type, radius, line):
    """A phased-array (angles -20...20 degrees) or curved-array (radius 40 mm) scan of 11
    lines with one reflector on line `line`, 16 mm from the array face."""
    echosim, rfstitch = program("echosim"), program("rfstitch")
    (tmp_path / "nlrf_file").mkdir()
    settings = tiny_settings(
        nbActiveElements=16,
        nbLines=11,
        xMax=10.0,
        saveAllField=0,
        scanType=scan_type,
        sectorialRadius=radius,
        phasedArrayAngle=20.0,
    )
    settings.write(tmp_path / "save_settings.txt")
    apex = radius * 1e-3
    if scan_type == 2:
        angle = np.radians(-20.0 + line * 4.0)
        step = np.radians(4.0)
    else:
        step = 2 * np.arcsin(settings.si("pitch") / (2 * apex))
        angle = (line - 11 // 2) * step
    distance = apex + 0.016
    position = (distance * np.sin(angle), distance * np.cos(angle) - apex)
    write_scatterers(tmp_path / "one.bin", Scatterers([position[0]], [0.0], [position[1]], [1.0]))
    run([echosim, "--path", "save_settings.txt", "--scatterers", "one.bin"], tmp_path)
    run([rfstitch, "--setting", "save_settings.txt"], tmp_path)

    image = read_nlrf(tmp_path / "nlrf_file" / "tiny_merge.nlrf")
    picture = save_bmode_png(image, tmp_path / "sector.png", scan_geometry(image, settings))
    iz, ix = np.unravel_index(np.nanargmax(picture.decibels), picture.decibels.shape)
    x, z = picture.x[ix], picture.z[iz] + apex
    assert np.arctan2(x, z) == pytest.approx(angle, abs=step / 2)
    # The envelope peaks within the pulse that follows the echo of the reflector's distance.
    pulse_length = (
        settings["nbCycles"] / settings.si("centralFrequency") * settings["soundSpeed"] / 2
    )
    assert 0.0 <= np.hypot(x, z) - distance <= pulse_length
