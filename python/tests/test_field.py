import struct

import numpy as np
import pytest

from echosim_io import FormatError, PressureField, read_field, write_field

NX, NY, NP, NT = 3, 2, 4, 5


def make_field(extra=False, full=False, reduced=False):
    rng = np.random.default_rng(1)
    volume = (NP, NY, NX)
    return PressureField(
        xAxis=np.linspace(-1e-3, 1e-3, NX, dtype=np.float32),
        yAxis=np.array([0.0, 3e-4], dtype=np.float32),
        planeZ=np.linspace(0.01, 0.02, NP, dtype=np.float32),
        peakLinear=rng.random(volume, dtype=np.float32),
        peakNonlinear=rng.random(volume, dtype=np.float32),
        peakExtra=rng.random(volume, dtype=np.float32) if extra else None,
        fullField=rng.random((NT,) + volume, dtype=np.float32) if full else None,
        reducedField=rng.random((NT, NP, NX), dtype=np.float32) if reduced else None,
    )


def test_a_field_without_time_data_has_word4_one_and_ends_after_the_peaks(tmp_path):
    path = tmp_path / "field_000.bin"
    write_field(path, make_field())
    raw = path.read_bytes()
    assert struct.unpack_from("<7i", raw) == (NX, NY, NP, 1, 2, 0, 0)
    assert len(raw) == 28 + 4 * (NX + NY + NP + 2 * NX * NY * NP)
    field = read_field(path)
    assert field.peakExtra is None and field.fullField is None and field.reducedField is None


@pytest.mark.parametrize(
    "extra, full, reduced",
    [(True, False, False), (False, True, False), (False, False, True), (True, True, True)],
)
def test_every_optional_block_reads_back_and_rewrites_byte_for_byte(tmp_path, extra, full, reduced):
    original = make_field(extra, full, reduced)
    first, second = tmp_path / "a.bin", tmp_path / "b.bin"
    write_field(first, original)
    field = read_field(first)
    assert struct.unpack_from("<7i", first.read_bytes()) == (
        NX,
        NY,
        NP,
        NT if full or reduced else 1,
        3 if extra else 2,
        int(full),
        int(reduced),
    )
    for name in (
        "xAxis",
        "yAxis",
        "planeZ",
        "peakLinear",
        "peakNonlinear",
        "peakExtra",
        "fullField",
        "reducedField",
    ):
        expected = getattr(original, name)
        if expected is None:
            assert getattr(field, name) is None
        else:
            np.testing.assert_array_equal(getattr(field, name), expected)
    write_field(second, field)
    assert second.read_bytes() == first.read_bytes()


def test_array_layout_follows_the_file_order(tmp_path):
    # Element (ix, iy, l) at ix + nbX (iy + nbY l);
    # (ix, iy, l, it) at ix + nbX (iy + nbY (l + nbPlanes it)).
    volume = NX * NY * NP
    peak = np.arange(volume, dtype="<f4")
    full = np.arange(volume * NT, dtype="<f4")
    content = struct.pack("<7i", NX, NY, NP, NT, 2, 1, 0) + bytes(4 * (NX + NY + NP))
    content += peak.tobytes() + (2 * peak).tobytes() + full.tobytes()
    path = tmp_path / "field.bin"
    path.write_bytes(content)
    field = read_field(path)
    ix, iy, l, it = 2, 1, 3, 4
    assert field.peakLinear[l, iy, ix] == ix + NX * (iy + NY * l)
    assert field.peakNonlinear[l, iy, ix] == 2 * (ix + NX * (iy + NY * l))
    assert field.fullField[it, l, iy, ix] == ix + NX * (iy + NY * (l + NP * it))
    assert field.nbT == NT


def test_word4_of_a_field_held_but_not_written_survives_a_round_trip(tmp_path):
    path = tmp_path / "field.bin"
    field = make_field()
    field.nbT = 64
    write_field(path, field)
    assert read_field(path).nbT == 64


def header(*words):
    return struct.pack("<7i", *words)


@pytest.mark.parametrize(
    "content, reason",
    [
        (header(NX, NY, NP, 1, 2, 0, 0)[:20], "7-word header needs 28 bytes"),
        (header(0, NY, NP, 1, 2, 0, 0), "nbX"),
        (header(NX, NY, NP, 1, 4, 0, 0), "word 5"),
        (header(NX, NY, NP, 1, 2, 2, 0), "word 6"),
        (
            header(NX, NY, NP, 1, 2, 0, 0) + bytes(4 * (NX + NY + NP + NX * NY * NP)),
            "peakNonlinear",
        ),
        (
            header(NX, NY, NP, NT, 2, 1, 0) + bytes(4 * (NX + NY + NP + 2 * NX * NY * NP)),
            "fullField",
        ),
        (
            header(NX, NY, NP, 1, 2, 0, 0) + bytes(4 * (NX + NY + NP + 2 * NX * NY * NP) + 4),
            "4 bytes follow the last block",
        ),
    ],
)
def test_malformed_files_are_refused_with_the_file_named(tmp_path, content, reason):
    path = tmp_path / "field_007.bin"
    path.write_bytes(content)
    with pytest.raises(FormatError, match=reason) as error:
        read_field(path)
    assert "field_007.bin" in str(error.value)


def test_arrays_that_do_not_match_the_axes_are_not_written(tmp_path):
    field = make_field()
    field.peakNonlinear = field.peakNonlinear[:-1]
    with pytest.raises(ValueError, match="peak array"):
        write_field(tmp_path / "field.bin", field)
    assert not list(tmp_path.iterdir())
