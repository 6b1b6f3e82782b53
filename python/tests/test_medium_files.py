import struct

import numpy as np
import pytest

from echosim_io import (
    FormatError,
    Scatterers,
    input_map_axes,
    read_beta_map,
    read_scatterers,
    write_beta_map,
    write_scatterers,
)


def test_scatterers_round_trip_in_the_documented_layout(tmp_path):
    path = tmp_path / "scatterers.bin"
    x, y, z, a = ([1e-3, -2e-3], [0.0, 1e-4], [0.02, 0.03], [1.0, -0.5])
    write_scatterers(path, Scatterers(x, y, z, a))
    raw = path.read_bytes()
    assert len(raw) == 4 + 16 * 2
    assert struct.unpack("<i8f", raw) == pytest.approx((2, *x, *y, *z, *a))
    read = read_scatterers(path)
    for name, values in zip(("x", "y", "z", "amplitude"), (x, y, z, a)):
        np.testing.assert_array_equal(getattr(read, name), np.float32(values))


def test_an_empty_set_is_four_bytes(tmp_path):
    path = tmp_path / "none.bin"
    write_scatterers(path, Scatterers([], [], [], []))
    assert path.read_bytes() == b"\0\0\0\0"
    assert len(read_scatterers(path)) == 0


def test_beta_map_rows_are_depths_and_columns_lateral_positions(tmp_path):
    # File order: value (ix, iz) at ix + iz nbX.
    path = tmp_path / "beta.bin"
    path.write_bytes(struct.pack("<2i6f", 3, 2, 1, 2, 3, 4, 5, 6))
    beta = read_beta_map(path)
    assert (beta.nbX, beta.nbZ) == (3, 2)
    np.testing.assert_array_equal(beta.values, [[1, 2, 3], [4, 5, 6]])
    write_beta_map(tmp_path / "again.bin", beta.values)
    assert (tmp_path / "again.bin").read_bytes() == path.read_bytes()
    # echosim spreads the columns over the probe width W and the rows over 0...zMax.
    x, z = input_map_axes(beta, width=3e-3, z_max=0.05)
    np.testing.assert_allclose(x, [-1e-3, 0.0, 1e-3])
    np.testing.assert_allclose(z, [0.0, 0.05])


@pytest.mark.parametrize(
    "reader, content, reason",
    [
        (read_scatterers, b"\1\0", "reflector count N needs 4 bytes"),
        (read_scatterers, struct.pack("<i", -1), "count is -1"),
        (read_scatterers, struct.pack("<i7f", 2, *range(7)), "amplitude needs 8 bytes"),
        (read_scatterers, struct.pack("<i5f", 1, *range(5)), "4 bytes follow"),
        (read_beta_map, struct.pack("<2i", 0, 3), "nbX is 0"),
        (read_beta_map, struct.pack("<2i5f", 3, 2, *range(5)), "beta values needs 24 bytes"),
        (read_beta_map, struct.pack("<2i2f", 1, 1, 3.5, 3.5), "4 bytes follow"),
    ],
)
def test_malformed_files_are_refused_with_the_file_named(tmp_path, reader, content, reason):
    path = tmp_path / "medium.bin"
    path.write_bytes(content)
    with pytest.raises(FormatError, match=reason) as error:
        reader(path)
    assert str(path) in str(error.value)
