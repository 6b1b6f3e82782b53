"""Little-endian int32/float32 blocks, as every binary file of the simulator stores them.

The files have no magic number or version: their sizes come from leading int32 words
(or from the .nlrf header), so a reader checks each announced size against the bytes
the file really holds before it takes any array.
"""

import os

import numpy as np

from .errors import FormatError

INT32 = np.dtype("<i4")
FLOAT32 = np.dtype("<f4")


class BlockReader:
    """Reads consecutive little-endian blocks from the bytes of one file."""

    def __init__(self, path, kind):
        self.path = os.fspath(path)
        self.kind = kind
        with open(self.path, "rb") as file:
            self.data = file.read()
        self.offset = 0

    @property
    def remaining(self):
        return len(self.data) - self.offset

    def fail(self, reason):
        raise FormatError(self.path, f"not a valid {self.kind}: {reason}")

    def take(self, dtype, count, what):
        """The next `count` values of `dtype` (copied, native byte order)."""
        size = count * dtype.itemsize
        if count < 0 or size > self.remaining:
            self.fail(
                f"reading {what} needs {size} bytes at offset {self.offset}, "
                f"the file holds {self.remaining} more (file size {len(self.data)})"
            )
        values = np.frombuffer(self.data, dtype=dtype, count=count, offset=self.offset)
        self.offset += size
        return values.astype(dtype.newbyteorder("="))

    def ints(self, count, what):
        return [int(v) for v in self.take(INT32, count, what)]

    def floats(self, count, what):
        return self.take(FLOAT32, count, what)

    def finish(self):
        """Refuses bytes after the last block: the file is then of another layout."""
        if self.remaining:
            self.fail(
                f"{self.remaining} bytes follow the last block at offset {self.offset} "
                f"(file size {len(self.data)})"
            )


def write_blocks(path, blocks):
    """Writes int32/float32 blocks to `path` through a temporary file in the same
    directory, renamed into place only once complete, so that an interrupted write
    never leaves a short file under the final name."""
    path = os.fspath(path)
    temporary = path + ".part"
    try:
        with open(temporary, "wb") as file:
            for dtype, values in blocks:
                file.write(np.ascontiguousarray(values, dtype=dtype).tobytes())
        os.replace(temporary, path)
    except BaseException:
        if os.path.exists(temporary):
            os.remove(temporary)
        raise


def positive_count(reader, value, what):
    if value < 1:
        reader.fail(f"{what} is {value}, at least 1 is needed")
    return value
