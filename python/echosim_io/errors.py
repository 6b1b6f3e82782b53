"""The one error type of the package: a file that does not hold what its format says."""


class FormatError(ValueError):
    """A file is missing data, holds impossible sizes or has bytes left over.

    The message starts with the file's path so that the file at fault is named.
    """

    def __init__(self, path, reason):
        super().__init__(f"{path}: {reason}")
        self.path = str(path)
        self.reason = reason
