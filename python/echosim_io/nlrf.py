"""The .nlrf RF data file.

Layout (little-endian float32 throughout, counts included): a 72-byte header of the
18 words of HEADER_FIELDS, then the RF samples of one or more lines, each line K
channels (word 10) of S samples (word 9), channel after channel: sample s of channel
h of line k is the float at byte 72 + 4 * ((k * K + h) * S + s). The number of lines
in a file follows from its size; word 8 is the number of lines of the whole image
(a per-line file of echosim carries the image's count and one line).

Sample s of every trace is the echo received at time T0 + s / fs after the
emission, with T0 = 2 zMin / c (words 14, 1 and 2): the first sample is the echo
of the depth zMin, sample s that of the depth zMin + s c / (2 fs) along the line.
"""

from dataclasses import dataclass

import numpy as np

from .binary import FLOAT32, BlockReader, write_blocks

HEADER_FIELDS = (
    "centralFrequency",  # Hz
    "samplingFrequency",  # Hz
    "soundSpeed",  # m/s
    "initialPressure",  # Pa
    "density",  # kg/m^3
    "pitch",  # m
    "kerf",  # m
    "height",  # m, element height
    "nbLines",  # lines of the image
    "nbSamples",  # samples per channel, S
    "nbRfChannels",  # channels per line, K (1: beamformed line)
    "nbActiveElements",  # transmitting elements
    "transmitFocusZ",  # m
    "elevationFocus",  # m
    "zMin",  # m, first depth of the medium
    "zMax",  # m, last depth of the medium
    "nbCycles",  # cycles of the transmitted pulse
    "transmittedPhase",  # as in the settings file
)
HEADER_BYTES = 4 * len(HEADER_FIELDS)


@dataclass
class NlrfFile:
    """An RF image: `header` maps HEADER_FIELDS to their float values, `data` is a
    float32 array of shape (lines, channels, samples)."""

    header: dict
    data: np.ndarray

    @property
    def nb_lines(self):
        return self.data.shape[0]

    @property
    def nb_channels(self):
        return self.data.shape[1]

    @property
    def nb_samples(self):
        return self.data.shape[2]

    @property
    def first_sample_time(self):
        """T0 = 2 zMin / c in seconds: the two-way time of the first depth."""
        return 2.0 * self.header["zMin"] / self.header["soundSpeed"]

    def sample_times(self):
        """Time after the emission of every sample of a trace, in seconds."""
        fs = self.header["samplingFrequency"]
        return self.first_sample_time + np.arange(self.nb_samples) / fs

    def depths(self):
        """Depth along the line that each sample images, zMin + s c / (2 fs), in metres."""
        return 0.5 * self.header["soundSpeed"] * self.sample_times()


def _count(reader, header, field):
    value = header[field]
    if not (np.isfinite(value) and 1.0 <= value < 2.0**31):
        reader.fail(f"header word {field} holds {value:g}, a count of at least 1 is needed")
    return int(value)


def read_nlrf(path):
    """Reads an .nlrf file; raises FormatError naming the file when its header is
    short or impossible, or its data part is not a whole number of lines."""
    reader = BlockReader(path, ".nlrf file")
    words = reader.floats(len(HEADER_FIELDS), "the 18-word header")
    header = {name: float(value) for name, value in zip(HEADER_FIELDS, words)}
    nb_samples = _count(reader, header, "nbSamples")
    nb_channels = _count(reader, header, "nbRfChannels")
    line_bytes = 4 * nb_samples * nb_channels
    data_bytes = reader.remaining
    if data_bytes == 0 or data_bytes % line_bytes:
        reader.fail(
            f"its {data_bytes} data bytes are not a whole number of lines of "
            f"{nb_channels} channel(s) x {nb_samples} samples ({line_bytes} bytes each)"
        )
    nb_lines = data_bytes // line_bytes
    data = reader.floats(nb_lines * nb_channels * nb_samples, "the RF samples")
    return NlrfFile(header, data.reshape(nb_lines, nb_channels, nb_samples))


def write_nlrf(path, header, data):
    """Writes an .nlrf file. `data` has shape (lines, channels, samples), (channels,
    samples) or (samples,); words 9 and 10 are taken from its shape, word 8 from
    `header` when it holds nbLines, else from the number of lines written."""
    data = np.asarray(data, dtype=np.float32)
    while data.ndim < 3:
        data = data[np.newaxis]
    if data.ndim != 3 or 0 in data.shape:
        raise ValueError(f"{path}: RF data of shape {data.shape} is not (lines, channels, samples)")
    unknown = set(header) - set(HEADER_FIELDS)
    if unknown:
        raise ValueError(f"{path}: unknown .nlrf header fields {sorted(unknown)}")
    words = {name: float(header.get(name, 0.0)) for name in HEADER_FIELDS}
    words["nbLines"] = float(header.get("nbLines", data.shape[0]))
    words["nbRfChannels"] = float(data.shape[1])
    words["nbSamples"] = float(data.shape[2])
    write_blocks(path, [(FLOAT32, [words[name] for name in HEADER_FIELDS]), (FLOAT32, data)])
    return NlrfFile(words, data)
