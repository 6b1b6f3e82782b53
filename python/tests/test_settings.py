import pytest

from conftest import REPO_DIR
from echosim_io import FormatError, read_settings
from echosim_io.settings import LINES

EXAMPLES = REPO_DIR / "examples"


@pytest.mark.parametrize(
    "example, scan, plane_wave, image_name",
    [
        ("linear", "linear", False, "linear"),
        ("sectorial", "sectorial", False, "sectorial"),
        ("phased_plane_wave", "phased", True, "planewave"),
        ("psf", "linear", False, "psf"),
    ],
)
def test_the_example_settings_read_with_their_scan(example, scan, plane_wave, image_name):
    settings = read_settings(EXAMPLES / example / "save_settings.txt")
    assert settings.scan == scan
    assert settings.plane_wave == plane_wave
    assert settings["imageName"] == image_name
    assert settings["fieldFilesPath"] == "."
    assert settings["soundSpeed"] == 1540.0
    assert settings.si("centralFrequency") == pytest.approx(3.5e6)


def test_file_units_convert_to_the_programs_units():
    settings = read_settings(EXAMPLES / "linear" / "save_settings.txt")
    assert settings["pitch"] == 200.0 and settings.si("pitch") == pytest.approx(200e-6)
    assert settings["zMin"] == 10.0 and settings.si("zMin") == pytest.approx(0.01)
    assert settings.si("initialPressure") == pytest.approx(5e5)
    assert settings.si("samplingFrequency") == pytest.approx(40e6)
    assert settings["nbLines"] == 96 and settings["doNonlinearPropagation"] == 1


def test_write_gives_the_canonical_lines_and_reads_back(tmp_path):
    settings = read_settings(EXAMPLES / "phased_plane_wave" / "save_settings.txt")
    settings["fieldFilesPath"] = "my fields/run 1"
    path = tmp_path / "save_settings.txt"
    settings.write(path)
    lines = path.read_text().splitlines()
    assert len(lines) == 48
    assert lines[0] == "300.000000 :Pitch [microm]"
    assert lines[9] == "48 :Number of transmitted elements"
    assert lines[16] == "Hanning :Windows function transmitted"
    assert lines[37] == "my fields/run 1 :path of field files"
    assert lines[43] == "1 :Phased array scan (1: yes)"
    again = read_settings(path)
    assert again.values == settings.values


def write_lines(path, lines):
    path.write_text("".join(line + "\n" for line in lines))
    return path


def canonical_lines():
    settings = read_settings(EXAMPLES / "linear" / "save_settings.txt")
    return [f"{settings.values[key]} :{label}" for _, key, _, label, _ in LINES]


def test_reader_rules_for_blank_lines_words_and_the_optional_block(tmp_path):
    lines = canonical_lines()
    lines[16] = "Hamming extra words :Windows function transmitted"
    lines.insert(10, "")  # an empty line before a value line is skipped
    settings = read_settings(write_lines(tmp_path / "a.txt", lines))
    assert settings["transmitWindowName"] == "Hamming"
    assert settings["nbLines"] == 96
    assert not settings.has_block and settings.scan == "linear"
    # Line 44 holding 2 marks the block as absent, whatever follows.
    settings = read_settings(write_lines(tmp_path / "b.txt", canonical_lines() + ["2 :no block"]))
    assert not settings.has_block and "angleStart" not in settings.values


@pytest.mark.parametrize(
    "edit, reason",
    [
        (lambda lines: lines[:20], "ends before line 21 \\(Apodization in transmission\\)"),
        (
            lambda lines: lines[:7] + ["15x40 :speed of sound [m/s]"] + lines[8:],
            "settings line 8 \\(speed of sound \\[m/s\\]\\), file line 8: '15x40' is not a number",
        ),
        (
            lambda lines: lines[:10] + ["9.5 :Number of lines"] + lines[11:],
            "line 11 .*not an integer",
        ),
        (
            lambda lines: lines + ["1 :Phased array scan", "0.1 :Start angle [rad]"],
            "ends before line 46",
        ),
    ],
)
def test_malformed_settings_name_the_file_and_the_line(tmp_path, edit, reason):
    path = write_lines(tmp_path / "bad_settings.txt", edit(canonical_lines()))
    with pytest.raises(FormatError, match=reason) as error:
        read_settings(path)
    assert "bad_settings.txt" in str(error.value)
