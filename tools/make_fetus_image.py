#!/usr/bin/env python3
"""Draws the grey-level picture of a fetus in the womb sampled by the "Fetus"
phantom and writes it as the constant table medium/FetusImage.cpp.

The picture is a sagittal-like view, 195 rows (depth, row 0 nearest the probe)
by 256 columns (lateral): the maternal abdominal wall under the probe, the
uterine wall around an echo-free amniotic sac, the placenta on the posterior
wall, and the fetus (head, neck, trunk with organs, an arm, a leg, the cord)
with bright bone: skull, mandible, spine, ribs and limb bones. Shapes are
painted back to front; bone is painted last on the pixels nearest the middle of
the bone shapes, exactly BONE_PIXELS of them.

Run once from the repository root:  python3 tools/make_fetus_image.py
"""

import math
import os
import sys
from collections import Counter

ROWS = 195
COLUMNS = 256

BONE_PIXELS = 2177

# Grey levels (20 distinct values).
FLUID = 0
BACKGROUND = 107
BONE = 255
MATERNAL_SKIN = 200
FAT = 70
MUSCLE = 130
UTERINE_WALL = 150
PLACENTA = 170
FETAL_SKIN = 190
SOFT_TISSUE = 120
BRAIN = 50
FALX = 230
CHOROID_PLEXUS = 180
HEART = 30
LUNG = 140
LIVER = 100
KIDNEY = 90
BOWEL = 160
CARTILAGE = 220
CORD = 210


def ellipse_value(r, c, centre, semi_axes, angle_degrees=0.0):
    """< 1 inside the ellipse (semi-axes in rows, columns), rotated by angle."""
    a = math.radians(angle_degrees)
    dr = r - centre[0]
    dc = c - centre[1]
    u = dr * math.cos(a) - dc * math.sin(a)
    v = dr * math.sin(a) + dc * math.cos(a)
    return (u / semi_axes[0]) ** 2 + (v / semi_axes[1]) ** 2


def segment_distance(r, c, start, end):
    """Distance from a pixel to the segment start-end."""
    dr = end[0] - start[0]
    dc = end[1] - start[1]
    length2 = dr * dr + dc * dc
    t = ((r - start[0]) * dr + (c - start[1]) * dc) / length2 if length2 else 0.0
    t = max(0.0, min(1.0, t))
    return math.hypot(r - (start[0] + t * dr), c - (start[1] + t * dc))


class Picture:
    def __init__(self):
        self.levels = [[BACKGROUND] * COLUMNS for _ in range(ROWS)]
        self.bone_score = [[0.0] * COLUMNS for _ in range(ROWS)]

    def paint(self, level, inside):
        for r in range(ROWS):
            for c in range(COLUMNS):
                if inside(r, c):
                    self.levels[r][c] = level

    def ellipse(self, level, centre, semi_axes, angle=0.0):
        self.paint(level, lambda r, c: ellipse_value(r, c, centre, semi_axes, angle) < 1)

    def capsule(self, level, start, end, radius):
        self.paint(level, lambda r, c: segment_distance(r, c, start, end) < radius)

    def bone(self, distance, half_width):
        """Marks bone candidates: score 1 on the bone's middle line, 0 at its edge."""
        for r in range(ROWS):
            for c in range(COLUMNS):
                score = 1.0 - distance(r, c) / half_width
                if score > self.bone_score[r][c]:
                    self.bone_score[r][c] = score

    def bone_segment(self, start, end, half_width):
        self.bone(lambda r, c: segment_distance(r, c, start, end), half_width)

    def bone_ring(self, centre, semi_axes, angle, half_width):
        """Bone along an elliptic outline (distance approximated radially)."""
        mean_axis = 0.5 * (semi_axes[0] + semi_axes[1])
        self.bone(
            lambda r, c: abs(math.sqrt(ellipse_value(r, c, centre, semi_axes, angle)) - 1)
            * mean_axis,
            half_width,
        )

    def place_bone(self):
        candidates = [
            (-self.bone_score[r][c], r, c)
            for r in range(ROWS)
            for c in range(COLUMNS)
            if self.bone_score[r][c] > 0
        ]
        if len(candidates) < BONE_PIXELS:
            sys.exit(f"only {len(candidates)} bone candidates")
        candidates.sort()
        for _, r, c in candidates[:BONE_PIXELS]:
            self.levels[r][c] = BONE


def draw_maternal_tissue(picture):
    # Abdominal wall under the probe: skin line, fat, muscle with wavy boundaries.
    picture.paint(MATERNAL_SKIN, lambda r, c: r < 3)
    picture.paint(FAT, lambda r, c: 3 <= r < 9 + 1.5 * math.sin(c / 17.0))
    picture.paint(
        MUSCLE,
        lambda r, c: 9 + 1.5 * math.sin(c / 17.0) <= r < 17 + 2.0 * math.sin(c / 29.0 + 1.0),
    )


SAC_CENTRE = (110, 128)
SAC_AXES = (62, 98)


def draw_womb(picture):
    picture.ellipse(UTERINE_WALL, SAC_CENTRE, (SAC_AXES[0] + 5, SAC_AXES[1] + 5))
    picture.ellipse(FLUID, SAC_CENTRE, SAC_AXES)
    # Placenta: a crescent on the posterior (deep) wall of the sac.
    picture.paint(
        PLACENTA,
        lambda r, c: ellipse_value(r, c, SAC_CENTRE, SAC_AXES) < 1
        and ellipse_value(r, c, (SAC_CENTRE[0] - 9, SAC_CENTRE[1]), SAC_AXES) >= 1
        and r > SAC_CENTRE[0],
    )


HEAD_CENTRE = (100, 82)
HEAD_AXES = (29, 31)
TRUNK_CENTRE = (108, 150)
TRUNK_AXES = (24, 42)
TRUNK_ANGLE = -8.0


def draw_cord(picture):
    # Umbilical cord looping through the fluid from the belly to the placenta.
    points = [(128 + 30 * t / 20 + 4 * math.sin(t / 2.5), 158 - 20 * t / 20) for t in range(21)]
    for start, end in zip(points, points[1:]):
        picture.capsule(CORD, start, end, 2.6)


def draw_head(picture):
    picture.ellipse(FETAL_SKIN, HEAD_CENTRE, (HEAD_AXES[0] + 2, HEAD_AXES[1] + 2))
    picture.ellipse(SOFT_TISSUE, HEAD_CENTRE, HEAD_AXES)
    picture.ellipse(BRAIN, HEAD_CENTRE, (HEAD_AXES[0] - 5, HEAD_AXES[1] - 5))
    # Midline echo of the falx and the two choroid plexuses.
    picture.capsule(FALX, (HEAD_CENTRE[0], 62), (HEAD_CENTRE[0], 102), 0.9)
    picture.ellipse(CHOROID_PLEXUS, (92, 86), (4, 7), 20)
    picture.ellipse(CHOROID_PLEXUS, (108, 86), (4, 7), -20)
    # Face on the deep side: nasal cartilage and chin.
    picture.capsule(CARTILAGE, (128, 64), (133, 58), 2.0)
    picture.bone_ring(HEAD_CENTRE, (HEAD_AXES[0] - 2.5, HEAD_AXES[1] - 2.5), 0.0, 3.2)
    picture.bone_segment((126, 74), (133, 92), 2.0)  # mandible


def draw_trunk(picture):
    picture.capsule(FETAL_SKIN, (103, 104), (106, 118), 14)  # neck
    picture.capsule(SOFT_TISSUE, (103, 104), (106, 118), 12)
    picture.ellipse(FETAL_SKIN, TRUNK_CENTRE, (TRUNK_AXES[0] + 2, TRUNK_AXES[1] + 2), TRUNK_ANGLE)
    picture.ellipse(SOFT_TISSUE, TRUNK_CENTRE, TRUNK_AXES, TRUNK_ANGLE)
    picture.ellipse(LUNG, (108, 128), (15, 13))
    picture.ellipse(HEART, (112, 132), (8, 7), 30)
    picture.ellipse(LIVER, (114, 152), (12, 10), 10)
    picture.ellipse(FLUID, (104, 160), (4, 5))  # stomach
    picture.ellipse(KIDNEY, (97, 170), (4, 7), -10)
    picture.ellipse(BOWEL, (116, 176), (8, 9))
    # Spine along the back (the shallow side), vertebra after vertebra.
    for k in range(15):
        t = k / 14
        c = 112 + 76 * t
        r = 88 + 10 * t - 5 * math.sin(math.pi * t)
        picture.bone_segment((r - 0.8, c), (r + 0.8, c), 3.0)
    # Ribs curving down from the spine across the chest.
    for k in range(6):
        c = 120 + 7 * k
        picture.bone_segment((92 + 0.6 * k, c), (110, c + 4), 1.3)
        picture.bone_segment((110, c + 4), (124 - 0.5 * k, c + 3), 1.3)


def draw_limbs(picture):
    shoulder, elbow, hand = (116, 126), (136, 118), (130, 100)
    picture.capsule(SOFT_TISSUE, shoulder, elbow, 5.5)
    picture.capsule(SOFT_TISSUE, elbow, hand, 4.5)
    picture.ellipse(SOFT_TISSUE, hand, (4, 5))
    picture.bone_segment((119, 125), (134, 119), 1.8)  # humerus
    picture.bone_segment((135, 116), (130, 104), 1.8)  # forearm
    hip, knee, ankle, toes = (118, 186), (140, 170), (146, 204), (140, 214)
    picture.capsule(SOFT_TISSUE, hip, knee, 7.5)
    picture.capsule(SOFT_TISSUE, knee, ankle, 5.5)
    picture.capsule(SOFT_TISSUE, ankle, toes, 3.5)
    picture.ellipse(CARTILAGE, (143, 167), (2.5, 2.5))  # knee cap
    picture.bone_segment((121, 184), (137, 172), 2.4)  # femur
    picture.bone_segment((141, 174), (145, 200), 2.2)  # tibia


def render():
    picture = Picture()
    draw_maternal_tissue(picture)
    draw_womb(picture)
    draw_cord(picture)
    draw_limbs(picture)
    draw_trunk(picture)
    draw_head(picture)
    picture.place_bone()
    return picture.levels


def check(levels):
    counts = Counter(v for row in levels for v in row)
    print("levels:", sorted(counts.items()))
    assert len(counts) == 20, len(counts)
    assert counts[BONE] == BONE_PIXELS
    assert counts.most_common(1)[0][0] == BACKGROUND
    assert abs(counts[FLUID] - 9000) <= 900, counts[FLUID]
    assert 0.4 <= counts[BACKGROUND] / (ROWS * COLUMNS) <= 0.6, counts[BACKGROUND]


def write_table(levels, path):
    with open(path, "w", encoding="ascii") as out:
        out.write("// Generated by tools/make_fetus_image.py: change the drawing there and rerun it.\n")
        out.write('#include "medium/FetusImage.h"\n\nnamespace echo {\n\n// clang-format off\n')
        out.write("const float kFetusImage[kFetusImageRows][kFetusImageColumns] = {\n")
        for row in levels:
            out.write("{" + ",".join(str(v) for v in row) + "},\n")
        out.write("};\n// clang-format on\n\n} // namespace echo\n")


def main():
    levels = render()
    check(levels)
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    write_table(levels, os.path.join(root, "medium", "FetusImage.cpp"))


if __name__ == "__main__":
    main()
