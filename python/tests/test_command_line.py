import numpy as np

from conftest import is_png
from echosim_io import write_nlrf
from echosim_io.__main__ import main


def test_bmode_and_info_commands_and_a_refused_file(tmp_path, capsys):
    rf = np.zeros((4, 1, 300), dtype=np.float32)
    rf[:, 0, 100] = 1.0
    header = dict(centralFrequency=3.5e6, samplingFrequency=40e6, soundSpeed=1540.0, pitch=3e-4)
    write_nlrf(tmp_path / "image.nlrf", header, rf)
    assert (
        main(["bmode", str(tmp_path / "image.nlrf"), "--scan", "phased", "--phasedarray", "20"])
        == 0
    )
    assert is_png(tmp_path / "image.png")
    assert main(["info", str(tmp_path / "image.nlrf")]) == 0
    assert "4 line(s) x 1 channel(s) x 300 samples" in capsys.readouterr().out
    (tmp_path / "short.nlrf").write_bytes(bytes(10))
    assert main(["info", str(tmp_path / "short.nlrf")]) == 1
    assert "short.nlrf: not a valid .nlrf file" in capsys.readouterr().err
