"""Command line: PNG pictures and a summary of the simulator's files.

    python3 -m echosim_io bmode IMAGE.nlrf [--settings save_settings.txt] [-o out.png]
    python3 -m echosim_io field field_000.bin [-o out.png]
    python3 -m echosim_io info FILE...
"""

import argparse
import pathlib
import sys

import numpy as np

from . import (
    FormatError,
    read_beta_map,
    read_field,
    read_nlrf,
    read_scatterers,
    read_settings,
    save_bmode_png,
    save_field_png,
    scan_geometry,
)


def bmode(arguments):
    image = read_nlrf(arguments.file)
    settings = read_settings(arguments.settings) if arguments.settings else None
    radius = None if arguments.sectorial is None else arguments.sectorial * 1e-3
    geometry = scan_geometry(
        image, settings, arguments.scan, radius=radius, angle_range=arguments.phasedarray
    )
    output = arguments.output or pathlib.Path(arguments.file).with_suffix(".png")
    save_bmode_png(image, output, geometry, arguments.dynamic_range)
    print(f"B-mode picture ({geometry.kind} scan): {output}")


def field(arguments):
    output = arguments.output or pathlib.Path(arguments.file).with_suffix(".png")
    save_field_png(read_field(arguments.file), output)
    print(f"Peak-pressure maps: {output}")


def describe(path):
    """One paragraph on a file, its kind guessed from its name."""
    name = pathlib.Path(path).name
    if name.endswith(".nlrf"):
        image = read_nlrf(path)
        words = ", ".join(f"{key} {value:g}" for key, value in image.header.items())
        return (
            f"{path}: .nlrf, {image.nb_lines} line(s) x {image.nb_channels} channel(s) x "
            f"{image.nb_samples} samples, first sample at {image.first_sample_time * 1e6:.3f} us\n"
            f"  {words}"
        )
    if name.endswith(".txt"):
        settings = read_settings(path)
        return f"{path}: settings, {settings.scan} scan, image {settings['imageName']}"
    if name.startswith("field"):
        pressure = read_field(path)
        blocks = [
            n
            for n in ("peakExtra", "fullField", "reducedField")
            if getattr(pressure, n) is not None
        ]
        return (
            f"{path}: pressure field, (planes, y, x) = {pressure.shape}, nbT {pressure.nbT}, "
            f"depths {pressure.planeZ[0] * 1e3:.2f}-{pressure.planeZ[-1] * 1e3:.2f} mm, "
            f"peakLinear max {np.max(pressure.peakLinear) * 1e-3:.1f} kPa, "
            f"optional blocks: {', '.join(blocks) or 'none'}"
        )
    if name.startswith("beta"):
        beta = read_beta_map(path)
        return (
            f"{path}: beta map, {beta.nbX} x {beta.nbZ}, values "
            f"{beta.values.min():g}...{beta.values.max():g}"
        )
    reflectors = read_scatterers(path)
    return f"{path}: scatterers, {len(reflectors)} reflectors" + (
        f", z {reflectors.z.min() * 1e3:.2f}-{reflectors.z.max() * 1e3:.2f} mm"
        if len(reflectors)
        else ""
    )


def info(arguments):
    for path in arguments.files:
        print(describe(path))


def parser():
    main = argparse.ArgumentParser(prog="python3 -m echosim_io", description=__doc__.split("\n")[0])
    commands = main.add_subparsers(dest="command", required=True)
    picture = commands.add_parser("bmode", help="B-mode PNG of an .nlrf image")
    picture.add_argument("file")
    picture.add_argument("--settings", help="settings file of the run (scan type and geometry)")
    picture.add_argument("--scan", choices=("linear", "sectorial", "phased"))
    picture.add_argument("--sectorial", type=float, metavar="R", help="curved-array radius, mm")
    picture.add_argument("--phasedarray", type=float, metavar="A", help="angle range, degrees")
    picture.add_argument("--dynamic-range", type=float, default=40.0, metavar="dB")
    picture.add_argument("-o", "--output", help="PNG path (default: the file's with .png)")
    picture.set_defaults(run=bmode)
    peaks = commands.add_parser("field", help="peak-pressure PNG of a pressure-field file")
    peaks.add_argument("file")
    peaks.add_argument("-o", "--output", help="PNG path (default: the file's with .png)")
    peaks.set_defaults(run=field)
    summary = commands.add_parser(
        "info",
        help="summary of .nlrf, settings (.txt), field*, beta* and scatterer files",
    )
    summary.add_argument("files", nargs="+")
    summary.set_defaults(run=info)
    return main


def main(argv=None):
    arguments = parser().parse_args(argv)
    try:
        arguments.run(arguments)
    except (FormatError, OSError, ValueError) as error:
        print(f"error: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
