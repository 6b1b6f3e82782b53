"""The settings file "save_settings.txt": 43 lines, optionally followed by a block of 5.

Each line holds a value, a blank, a colon and a label ("200.000000 :Pitch [microm]");
only the value counts. Values are kept here as the file shows them, in the file's
units (micrometres, millimetres, MHz, kPa, degrees) and with the raw integers of the
flag and choice lines; `si` converts a value to the unit the programs compute in.
Line 38 (the path of the field files) is everything before the first " :" and may
hold blanks; the other words are one blank-delimited word.
"""

import math
import os

from .errors import FormatError

# (line, key, kind, label, factor to SI). Kinds: "f" real, "d" integer, "s" word, "p" path.
LINES = (
    (1, "pitch", "f", "Pitch [microm]", 1e-6),
    (2, "kerf", "f", "Kerf [microm]", 1e-6),
    (3, "height", "f", "Height [mm]", 1e-3),
    (4, "transmitFocusX", "f", "Transmit focus x [mm]", 1e-3),
    (5, "transmitFocusY", "f", "Transmit_focus y [mm]", 1e-3),
    (6, "transmitFocusZ", "f", "Transmit focus z [mm]", 1e-3),
    (7, "elevationFocus", "f", "Elevation focus [mm]", 1e-3),
    (8, "soundSpeed", "f", "speed of sound [m/s]", 1.0),
    (9, "density", "f", "density [m3]", 1.0),
    (10, "nbActiveElements", "d", "Number of transmitted elements", 1),
    (11, "nbLines", "d", "Number of lines", 1),
    (12, "centralFrequency", "f", "fundamental frequency[MHz]", 1e6),
    (13, "samplingFrequency", "f", "Sampling frequency[MHz]", 1e6),
    (14, "nbCycles", "f", "Number of cycles", 1.0),
    (15, "delayedTransmittedPhase", "f", "Delayed transmitted phase", 1.0),
    (16, "transmittedPhase", "f", "Transmitted phase", 1.0),
    (17, "transmitWindowName", "s", "Windows function transmitted", None),
    (18, "initialPressure", "f", "Intial pressure [kPa]", 1e3),
    (19, "attenuationReference", "f", "Attenuation reference [dB/cm/Mhz]", 1.0),
    (20, "gammaCoefficient", "f", "Gamma coefficient", 1.0),
    (21, "apodizationTxName", "s", "Apodization in transmission", None),
    (22, "apodizationRxName", "s", "Apodization in reception", None),
    (23, "nbX", "d", "Discretisation in X dimension", 1),
    (24, "nbY", "d", "Discretisation in Y dimension", 1),
    (25, "nbZ", "d", "Discretisation in Z dimension", 1),
    (26, "nbT", "d", "Discretisation in T dimension", 1),
    (27, "dz", "f", "dz discreatisation in GASM[mm]", 1e-3),
    (28, "xMax", "f", "x maximum[mm]", 1e-3),
    (29, "yMax", "f", "y maximim[mm]", 1e-3),
    (30, "zMin", "f", "z minimum[mm]", 1e-3),
    (31, "zMax", "f", "z maximum[mm]", 1e-3),
    (32, "doNonlinearPropagation", "d", "Do nonlinear propagation", 1),
    (33, "doOneWayField", "d", "Do one way field", 1),
    (34, "saveAllField", "d", "Save all the field computed", 1),
    (35, "savePrebeamformed", "d", "Save prebeamformed image", 1),
    (36, "imageName", "s", "image filename", None),
    (37, "fieldFileName", "s", "field filename", None),
    (38, "fieldFilesPath", "p", "path of field files", None),
    (39, "propagationTool", "d", "Used nonlinear propagation tools (0:GASM, 1:SVEA)", 1),
    (40, "scanType", "d", "Scan type (0:Linear, 1:sectorial, 2:Phased array)", 1),
    (
        41,
        "reconstructionMethod",
        "d",
        "Reconstruction method (0:spatial impulse response, 1:D&S)",
        1,
    ),
    (42, "sectorialRadius", "f", "Sectorial radius [mm]", 1e-3),
    (43, "phasedArrayAngle", "f", "Angle range for phased array scanning (degree)", 1.0),
)
# Optional lines 44-48; present when line 44 holds an integer other than 2.
BLOCK = (
    (44, "phasedArrayBlock", "d", "Phased array scan (1: yes)", 1),
    (45, "angleStart", "f", "Start angle [rad]", 1.0),
    (46, "angleEnd", "f", "End angle [rad]", 1.0),
    (47, "angleStep", "f", "Angle step [rad]", 1.0),
    (48, "planeWave", "d", "Plane wave transmission (1: yes)", 1),
)
NO_BLOCK = 2
_BY_KEY = {spec[1]: spec for spec in LINES + BLOCK}


class Settings:
    """The values of a settings file by key (see LINES and BLOCK), in file units."""

    def __init__(self, values, path=None):
        missing = [spec[1] for spec in LINES if spec[1] not in values]
        if missing:
            raise ValueError(f"settings without {missing}")
        self.values = dict(values)
        self.path = path

    def __getitem__(self, key):
        return self.values[key]

    def __setitem__(self, key, value):
        if key not in _BY_KEY:
            raise KeyError(f"no settings line is called {key!r}")
        self.values[key] = value

    def si(self, key):
        """The value converted to the programs' unit: metres, hertz, pascals."""
        factor = _BY_KEY[key][4]
        if factor is None:
            return self.values[key]
        return self.values[key] * factor

    @property
    def has_block(self):
        return self.values.get("phasedArrayBlock", NO_BLOCK) != NO_BLOCK

    @property
    def phased_array(self):
        """As echosim decides it: line 40 = 2, overridden by line 44 when the block is there."""
        if self.has_block:
            return self.values["phasedArrayBlock"] == 1
        return self.values["scanType"] == 2

    @property
    def sectorial(self):
        return self.values["scanType"] == 1

    @property
    def plane_wave(self):
        return self.has_block and self.values.get("planeWave") == 1

    @property
    def scan(self):
        """ "linear", "sectorial" or "phased", the geometry of the image lines."""
        if self.phased_array:
            return "phased"
        return "sectorial" if self.sectorial else "linear"

    def write(self, path):
        """Writes the canonical form: "%f", "%d" or "%s", then " :" and the label."""
        specs = LINES + (BLOCK if self.has_block else ())
        text = "".join(
            f"{_format(kind, self.values[key])} :{label}\n" for _, key, kind, label, _ in specs
        )
        temporary = os.fspath(path) + ".part"
        with open(temporary, "w", encoding="utf-8") as file:
            file.write(text)
        os.replace(temporary, path)


def _format(kind, value):
    if kind == "f":
        return f"{float(value):f}"
    if kind == "d":
        return f"{int(value):d}"
    return str(value)


class _Lines:
    """The file's lines with the reader's rules: a value may be preceded by empty
    lines, except the path line, which must directly follow line 37."""

    def __init__(self, path, text):
        self.path = path
        self.lines = text.splitlines()
        self.index = 0

    def next_value_line(self, skip_blank):
        while skip_blank and self.index < len(self.lines) and not self.lines[self.index].strip():
            self.index += 1
        if self.index >= len(self.lines):
            return None
        self.index += 1
        return self.lines[self.index - 1]

    def fail(self, line, label, reason):
        raise FormatError(
            self.path, f"settings line {line} ({label}), file line {self.index}: {reason}"
        )

    def value(self, line, kind, label):
        text = self.next_value_line(skip_blank=kind != "p")
        if text is None:
            raise FormatError(self.path, f"the settings file ends before line {line} ({label})")
        if kind == "p":
            return text.split(" :", 1)[0]
        words = text.split()
        if not words:
            self.fail(line, label, "no value")
        word = words[0]
        if kind == "s":
            if word.startswith(":"):
                self.fail(line, label, "no value before the colon")
            return word
        number = _number(word, float if kind == "f" else int)
        if number is None:
            self.fail(line, label, f"{word!r} is not {'a number' if kind == 'f' else 'an integer'}")
        return number


def _number(word, kind):
    """The word as a finite float or an int, or None; Python's own extras (1_000,
    nan, inf) are refused, as the programs do not read them."""
    if "_" in word:
        return None
    try:
        number = kind(word)
    except ValueError:
        return None
    return number if math.isfinite(number) else None


def read_settings(path):
    """Reads a settings file; raises FormatError naming the file and the line when
    the file ends before line 43 or a value is not of its line's kind."""
    path = os.fspath(path)
    with open(path, encoding="utf-8", errors="replace") as file:
        lines = _Lines(path, file.read())
    values = {key: lines.value(line, kind, label) for line, key, kind, label, _ in LINES}
    # The block is there when line 44 holds an integer other than 2.
    marker = lines.next_value_line(skip_blank=True)
    words = marker.split() if marker is not None else []
    values["phasedArrayBlock"] = _number(words[0], int) if words else NO_BLOCK
    if values["phasedArrayBlock"] is None:
        lines.fail(44, BLOCK[0][3], f"{words[0]!r} is not an integer")
    if values["phasedArrayBlock"] != NO_BLOCK:
        for line, key, kind, label, _ in BLOCK[1:]:
            values[key] = lines.value(line, kind, label)
    return Settings(values, path)
