import struct

import numpy as np
import pytest

from echosim_io import HEADER_FIELDS, FormatError, read_nlrf, write_nlrf

HEADER = {
    "centralFrequency": 3.5e6,
    "samplingFrequency": 40e6,
    "soundSpeed": 1540.0,
    "initialPressure": 5e5,
    "density": 1000.0,
    "pitch": 3e-4,
    "kerf": 3e-5,
    "height": 4e-3,
    "nbLines": 3.0,
    "nbActiveElements": 8.0,
    "transmitFocusZ": 0.03,
    "elevationFocus": 0.03,
    "zMin": 0.01,
    "zMax": 0.05,
    "nbCycles": 3.0,
    "transmittedPhase": 0.0,
}


def test_round_trip_keeps_header_and_lines_in_the_documented_byte_layout(tmp_path):
    lines, channels, samples = 3, 2, 5
    data = np.arange(lines * channels * samples, dtype=np.float32).reshape(lines, channels, samples)
    path = tmp_path / "image.nlrf"
    write_nlrf(path, HEADER, data)

    raw = path.read_bytes()
    assert len(raw) == 72 + 4 * lines * channels * samples
    words = struct.unpack("<18f", raw[:72])
    assert words[HEADER_FIELDS.index("nbSamples")] == samples
    assert words[HEADER_FIELDS.index("nbRfChannels")] == channels
    assert words[0] == np.float32(3.5e6) and words[14] == np.float32(0.01)
    # Sample s of channel h of line k at byte 72 + 4 ((k K + h) S + s).
    k, h, s = 2, 1, 3
    assert (
        struct.unpack_from("<f", raw, 72 + 4 * ((k * channels + h) * samples + s))[0]
        == data[k, h, s]
    )

    image = read_nlrf(path)
    np.testing.assert_array_equal(image.data, data)
    assert image.header["nbLines"] == 3.0
    assert image.header["transmitFocusZ"] == pytest.approx(0.03)


def test_a_single_trace_is_one_line_of_one_channel(tmp_path):
    path = tmp_path / "line.nlrf"
    write_nlrf(path, {k: v for k, v in HEADER.items() if k != "nbLines"}, np.ones(7))
    image = read_nlrf(path)
    assert (image.nb_lines, image.nb_channels, image.nb_samples) == (1, 1, 7)
    assert image.header["nbLines"] == 1.0


def test_sample_times_start_at_the_two_way_time_of_the_first_depth(tmp_path):
    path = tmp_path / "line.nlrf"
    write_nlrf(path, HEADER, np.zeros((1, 1, 4)))
    image = read_nlrf(path)
    c, fs, z_min = 1540.0, 40e6, np.float32(0.01)
    np.testing.assert_allclose(image.sample_times(), 2 * z_min / c + np.arange(4) / fs, rtol=1e-6)
    np.testing.assert_allclose(image.depths(), z_min + np.arange(4) * c / (2 * fs), rtol=1e-6)


def header_bytes(samples=4.0, channels=1.0):
    words = [HEADER.get(name, 0.0) for name in HEADER_FIELDS]
    words[HEADER_FIELDS.index("nbSamples")] = samples
    words[HEADER_FIELDS.index("nbRfChannels")] = channels
    return struct.pack("<18f", *words)


@pytest.mark.parametrize(
    "content, reason",
    [
        (b"", "header needs 72 bytes"),
        (header_bytes()[:71], "header needs 72 bytes"),
        (header_bytes(), "0 data bytes are not a whole number of lines"),
        (header_bytes() + bytes(15), "15 data bytes are not a whole number of lines"),
        (header_bytes(samples=0.0) + bytes(16), "nbSamples holds 0"),
        (header_bytes(samples=float("nan")) + bytes(16), "nbSamples holds nan"),
        (header_bytes(channels=-1.0) + bytes(16), "nbRfChannels holds -1"),
    ],
)
def test_malformed_files_are_refused_with_the_file_named(tmp_path, content, reason):
    path = tmp_path / "bad.nlrf"
    path.write_bytes(content)
    with pytest.raises(FormatError, match=reason) as error:
        read_nlrf(path)
    assert str(path) in str(error.value)


def test_a_missing_file_names_the_path(tmp_path):
    with pytest.raises(FileNotFoundError, match="absent.nlrf"):
        read_nlrf(tmp_path / "absent.nlrf")
