#!/usr/bin/env python3
"""Drafting aid for the stage layouts (not run by the build).

Each stage below is sketched as gates, corridors (axis-aligned polylines two cells wide), clearings,
soul lamps, raised floors crossed by stairs and one-way sluices. This script rasterises the sketch into
the ASCII layout sources in content/stages/ (stage_SS_MM.txt), which are then the stage's source of
truth: edit those files by hand, or edit the sketch here and redraw with

    python3 tools/stages/sketch_stages.py [stage ...]

The legend of the layout letters is in content/stages/README.md.
"""
import random
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
OUT = ROOT / "content" / "stages"

E, W, N, S = "E", "W", "N", "S"

# What fills the ground away from the routes in each area, as weighted letters.
FILL = {
    0: "TTTTTTbbo~",   # ostmere: woods, bushes, boulders
    1: "TTTbbbpo",     # velden: orchard trees, hedges, haystacks
    2: "######px",     # harrowby: town walls, barrels, crates
    3: "~~~~TTbo#",    # delmoor: bog, dead trees, ruin walls
    4: "######oo~",    # crestfall: ramparts, rocks, cloud sea
}
# Loose decoration on open ground.
DECOR = {0: "'*%", 1: "'*%", 2: "%'", 3: "'%m", 4: "%'"}


# The camera's limits per stage (scrollMaxX, scrollMaxY, scrollMinX, scrollMinY): only cells the
# centre marker can reach can take a tower.
SCROLL = [(0, -100, -384, -452), (-32, -4, -672, -484), (0, -4, -768, -612), (0, -4, -672, -740),
          (0, -4, -640, -452), (0, -4, -800, -740), (-32, -68, -928, -1092), (-64, -68, -1024, -1220),
          (-64, -68, -1920, -772), (0, -36, -896, -996), (-32, -100, -1440, -932), (0, -4, -1440, -1412),
          (-32, -36, -1088, -804), (-32, -68, -736, -772), (-64, -68, -1696, -1508),
          (-32, -100, -1184, -1284), (0, -4, -960, -964), (0, -4, -1152, -868), (0, -4, -1088, -900),
          (0, -4, -1568, -1700), (0, -4, -1216, -1380), (0, -4, -2240, -1508)]


def reachable_by_centre(stage, c, r):
    mx, my, nx, ny = SCROLL[stage]
    return 32 * c + 31 >= 400 - mx and 32 * c <= 400 - nx and 32 * r + 31 >= 300 - my and 32 * r <= 300 - ny


class Sketch:
    def __init__(self, n, cols, rows, seed=0):
        self.n, self.cols, self.rows = n, cols, rows
        self.area = 0 if n <= 5 else 1 if n <= 9 else 2 if n <= 13 else 3 if n <= 17 else 4
        self.rng = random.Random(1000 + n * 7 + seed)
        self.g = [["?"] * cols for _ in range(rows)]   # ground; '?' = fill later
        self.u = [[" "] * cols for _ in range(rows)]   # upper floor
        self.top = [[" "] * cols for _ in range(rows)] # plane 4
        self.marks = []   # (block, number, col, row, layer)
        self.lanes = []   # corridor cells in order, for floor placement
        self.notes = []
        self.patches = {}

    def inside(self, c, r):
        return 0 <= c < self.cols and 0 <= r < self.rows

    def setg(self, c, r, ch):
        if self.inside(c, r):
            self.g[r][c] = ch

    def clearing(self, c0, r0, c1, r1):
        for r in range(r0, r1 + 1):
            for c in range(c0, c1 + 1):
                if self.inside(c, r) and self.g[r][c] in "?":
                    self.g[r][c] = "."

    def pond(self, c0, r0, c1, r1):
        for r in range(r0, r1 + 1):
            for c in range(c0, c1 + 1):
                if self.inside(c, r) and self.g[r][c] in "?.":
                    self.g[r][c] = "~"

    def corridor(self, pts, width=2, floors=3, side=0):
        """Carves a path through the waypoints; floors every `floors` cells beside it."""
        step_count = 0
        bends = set(pts[1:-1])
        for (a, b) in zip(pts, pts[1:]):
            (c0, r0), (c1, r1) = a, b
            assert c0 == c1 or r0 == r1, (self.n, a, b)
            dc = (c1 > c0) - (c1 < c0)
            dr = (r1 > r0) - (r1 < r0)
            c, r = c0, r0
            while True:
                for k in range(width):
                    cc, rr = (c, r + k) if dr == 0 else (c + k, r)
                    if self.inside(cc, rr) and self.g[rr][cc] not in "L<>^v-":
                        self.g[rr][cc] = "="
                if width > 1 and (c, r) in bends:  # fill the corner square
                    for k in range(width):
                        for j in range(width):
                            if self.inside(c + k, r + j) and self.g[r + j][c + k] in "?.":
                                self.g[r + j][c + k] = "="
                step_count += 1
                if floors and step_count % floors == 0:
                    flip = ((step_count // floors) + side) % 2
                    if dr == 0:
                        fc, fr = c, (r - 1 if flip else r + width)
                    else:
                        fc, fr = (c - 1 if flip else c + width), r
                    self.lanes.append((fc, fr))
                if (c, r) == (c1, r1):
                    break
                c += dc
                r += dr

    def lamp(self, c, r, number):
        self.clearing(c - 2, r - 2, c + 2, r + 2)
        for (fc, fr) in [(c - 2, r - 2), (c + 2, r - 2), (c - 2, r + 2), (c + 2, r + 2)]:
            self.lanes.append((fc, fr))
        self.g[r][c] = "L"
        self.marks.append(("lamp", number, c, r, 0))

    def gate(self, c, r, facing, block_behind=True):
        """A spawn or exit cell at the end of a corridor; the ground behind it is closed."""
        bc, br = {E: (c - 1, r), W: (c + 1, r), N: (c, r + 1), S: (c, r - 1)}[facing]
        closed = "#" if self.area in (2, 4) else "o"
        if block_behind and self.inside(bc, br):
            self.g[br][bc] = closed
        sides = [(c, r - 1), (c, r + 1)] if facing in (E, W) else [(c - 1, r), (c + 1, r)]
        for (sc, sr) in sides:
            if self.inside(sc, sr) and self.g[sr][sc] == "?":
                self.g[sr][sc] = closed

    def plateau(self, c0, r0, c1, r1, stairs, floors=()):
        """A raised floor over rows r0..r1; its south face on row r1+1 with stairs at `stairs`."""
        for r in range(r0, r1 + 1):
            for c in range(c0, c1 + 1):
                self.u[r][c] = "u"
                self.g[r][c] = ":"
        for c in range(c0, c1 + 1):
            self.g[r1 + 1][c] = "_"
        for c in stairs:
            self.g[r1 + 1][c] = "H"
            self.u[r1][c] = "h"
        for (c, r) in floors:
            self.u[r][c] = "F"

    def sluice(self, c, r, direction, across=2, vertical=False):
        """One-way cells across a corridor: `across` cells in a row (or column) all pointing one way."""
        closed = "#" if self.area in (2, 4) else "o"
        for k in range(across):
            cc, rr = (c, r + k) if vertical else (c + k, r)
            self.g[rr][cc] = direction
        # the sluice walls: nothing walks round it
        for (cc, rr) in ([(c, r - 1), (c, r + across)] if vertical else [(c - 1, r), (c + across, r)]):
            self.g[rr][cc] = closed

    def mark(self, block, number, c, r, layer=0):
        self.marks.append((block, number, c, r, layer))

    def finish(self, hard=False):
        rng = self.rng
        fill = FILL[self.area]
        # floors beside the corridors (in hard mode a third of them are missing)
        placed = 0
        for i, (c, r) in enumerate(self.lanes):
            if not self.inside(c, r) or c in (0, self.cols - 1) or r in (0, self.rows - 1):
                continue
            if self.g[r][c] in "?.'*%" and self.u[r][c] == " " and reachable_by_centre(self.n, c, r):
                if hard and i % 3 == 2:
                    continue
                self.g[r][c] = "F"
                placed += 1
        for r in range(self.rows):
            for c in range(self.cols):
                ch = self.g[r][c]
                edge = c in (0, self.cols - 1) or r in (0, self.rows - 1)
                if ch == "?":
                    # next to a route the fill thins out into open ground now and then
                    near = any(self.inside(c + dc, r + dr) and self.g[r + dr][c + dc] in "=LF"
                               for dc in (-1, 0, 1) for dr in (-1, 0, 1))
                    if near and not edge and self.one_sided(c, r) and rng.random() < 0.35:
                        ch = "."
                    else:
                        ch = self.patch(c, r)
                if ch == "." and rng.random() < 0.12:
                    ch = rng.choice(DECOR[self.area])
                self.g[r][c] = ch
        # water never sits on the outer ring as a lone cell of another fill
        for r in range(self.rows):
            for c in range(self.cols):
                if self.g[r][c] == "~" and self.area != 3 and self.area != 4:
                    pass
        # plane 4: mist over the marsh, cloud wisps over the citadel's cloud sea, canopies on woods
        for r in range(self.rows):
            for c in range(self.cols):
                ch = self.g[r][c]
                if self.area == 3 and ch == "~" and rng.random() < 0.25:
                    self.top[r][c] = "m"
                elif self.area == 4 and ch == "~" and rng.random() < 0.2:
                    self.top[r][c] = "w"
                elif ch == "T" and r > 0 and self.g[r - 1][c] in "T?" and rng.random() < 0.3:
                    self.top[r][c] = "c" if rng.random() < 0.5 else "C"

    def one_sided(self, c, r):
        """True when every route cell within two cells lies on one side of this cell, so opening
        it cannot join two lanes."""
        seen = [(dc, dr) for dc in range(-2, 3) for dr in range(-2, 3)
                if self.inside(c + dc, r + dr) and self.g[r + dr][c + dc] in "=LF<>^v-H"]
        return (all(dr <= 0 for _, dr in seen) or all(dr >= 0 for _, dr in seen) or
                all(dc <= 0 for dc, _ in seen) or all(dc >= 0 for dc, _ in seen))

    def patch(self, c, r):
        """The fill letter of a cell: one letter per 5 x 5 patch, with a few strays of land letters."""
        fill = FILL[self.area]
        key = (c // 5, r // 5)
        if key not in self.patches:
            self.patches[key] = self.rng.choice(fill)
        letter = self.patches[key]
        if self.rng.random() < 0.2:
            land = fill.replace("~", "")
            letter = self.rng.choice(land)
        return letter

    def write(self, mode, title, notes):
        path = OUT / f"stage_{self.n:02d}_{mode:02d}.txt"
        lines = [f"# {title}"]
        for note in notes:
            lines.append(f"# {note}")
        lines.append(f"stage {self.n}")
        lines.append(f"mode {mode}")
        lines.append(f"size {self.cols} {self.rows}")
        lines.append("ground")
        lines += ["".join(row) for row in self.g]
        if any(ch != " " for row in self.u for ch in row):
            lines.append("upper")
            lines += ["".join(row).rstrip() or "." for row in self.u]
        if any(ch != " " for row in self.top for ch in row):
            lines.append("top")
            lines += ["".join(row).rstrip() or "." for row in self.top]
        lines.append("marks")
        lamps = sorted((r, c) for (block, _, c, r, _) in self.marks if block == "lamp")
        marks = [m for m in self.marks if m[0] != "lamp"]
        marks = [("lamp", i, c, r, 0) for i, (r, c) in enumerate(lamps)] + marks
        for (block, number, c, r, layer) in marks:
            lines.append(f"{block} {number} {c} {r} {layer}")
        lines.append("end")
        path.write_text("\n".join(lines) + "\n")


# ---------------------------------------------------------------------------------------------
# The stages. Each function draws one stage; `hard` draws the hard-mode variant of the same ground.

def st0(hard):
    s = Sketch(0, 37, 33)
    s.corridor([(14, 11), (25, 11), (25, 18), (10, 18), (10, 25), (21, 25)], floors=3)
    s.lamp(22, 25, 0)
    s.corridor([(21, 25), (22, 25)], floors=0)
    s.gate(14, 11, E)
    s.mark("spawn", 0, 14, 11); s.mark("goal", 0, 22, 25); s.mark("exit", 0, 14, 11)
    return s, "The lakeside path", ["One winding path from the thieves' hollow to the lamp and back."]


def st1(hard):
    s = Sketch(1, 46, 34)
    s.corridor([(32, 26), (36, 26), (36, 21), (15, 21), (15, 11), (28, 11)], floors=2)
    s.lamp(30, 11, 0)
    s.pond(18, 14, 33, 18)
    s.gate(32, 26, E)
    s.mark("spawn", 0, 32, 26); s.mark("goal", 0, 30, 11); s.mark("exit", 0, 32, 26)
    return s, "Round the pond", ["The path circles a pond; fire golems first fight here."]


def st2(hard):
    s = Sketch(2, 49, 38)
    s.corridor([(37, 15), (44, 15), (44, 26), (26, 26), (26, 12), (14, 12), (14, 22)], floors=2)
    s.lamp(14, 24, 0)
    s.gate(37, 15, E)
    s.mark("spawn", 0, 37, 15); s.mark("goal", 0, 14, 24); s.mark("exit", 0, 37, 15)
    return s, "The reed maze", ["A long bend through the reeds, then west along the old dyke to the lamp."]


def st3(hard):
    s = Sketch(3, 46, 42)
    s.corridor([(8, 23), (8, 31), (17, 31), (17, 12), (30, 12), (30, 26)], floors=2)
    s.lamp(30, 28, 0)
    s.gate(8, 23, S)
    s.mark("spawn", 0, 8, 23); s.mark("goal", 0, 30, 28); s.mark("exit", 0, 8, 23)
    return s, "The hamlet lanes", ["Down from the hollow, through the hamlet square and up to the lamp."]


def st4(hard):
    s = Sketch(4, 45, 33)
    s.corridor([(23, 5), (6, 5), (6, 16), (18, 16)], floors=3)
    s.lamp(20, 16, 0)
    s.corridor([(18, 16), (34, 16), (34, 24)], floors=3, side=1)
    s.gate(23, 5, W)
    s.gate(34, 24, N)
    if not hard:
        s.mark("spawn", 0, 23, 5); s.mark("exit", 0, 34, 24)
    else:
        s.mark("spawn", 0, 34, 24); s.mark("exit", 0, 23, 5)
    s.mark("goal", 0, 20, 16)
    note = ("Thieves come down the north lane and leave by the southern pier." if not hard else
            "In hard mode they land at the southern pier and flee up the north lane.")
    return s, "Through the hamlet", [note]


def st5(hard):
    s = Sketch(5, 50, 42)
    s.corridor([(28, 11), (35, 11), (35, 20), (16, 20), (16, 29), (32, 29)], floors=2)
    s.lamp(34, 29, 0)
    s.gate(28, 11, E)
    s.mark("spawn", 0, 28, 11); s.mark("goal", 0, 34, 29); s.mark("exit", 0, 28, 11)
    return s, "The old pier", ["The long pier walk: east, down, back west and down again to the lamp."]


def st6(hard):
    s = Sketch(6, 54, 53)
    s.corridor([(23, 9), (10, 9), (10, 28), (22, 28), (22, 42)], floors=3)
    s.corridor([(43, 23), (43, 34), (32, 34), (32, 42), (22, 42)], floors=3, side=1)
    s.lamp(22, 44, 0)
    s.corridor([(22, 42), (22, 44)], floors=0)
    s.gate(23, 9, W); s.gate(43, 23, S)
    s.mark("spawn", 0, 23, 9); s.mark("spawn", 1, 43, 23)
    s.mark("goal", 0, 22, 44)
    s.mark("exit", 0, 23, 9); s.mark("exit", 1, 43, 23)
    return s, "Orchard crossing", ["Two gates: the mill lane from the north and the hedge lane from the east."]


def st7(hard):
    s = Sketch(7, 57, 57)
    s.corridor([(35, 5), (48, 5), (48, 34), (42, 34), (42, 32)], floors=3)
    s.corridor([(22, 32), (22, 36), (10, 36), (10, 48), (28, 48)], floors=3)
    s.lamp(30, 48, 0)
    s.corridor([(28, 48), (30, 48)], floors=0)
    s.plateau(20, 22, 44, 30, stairs=[42, 22],
              floors=[(24, 27), (28, 27), (32, 27), (36, 27), (40, 27), (26, 28), (34, 28)])
    s.gate(35, 5, E)
    s.mark("spawn", 0, 35, 5); s.mark("goal", 0, 30, 48); s.mark("exit", 0, 35, 5)
    return s, "Over the cliff", ["The lane climbs the low cliff by one stair and leaves it by another."]


def st8(hard):
    s = Sketch(8, 85, 43)
    s.corridor([(69, 37), (74, 37), (74, 40), (40, 40), (40, 32)], floors=3)
    s.lamp(40, 30, 0)
    s.corridor([(40, 28), (40, 20), (20, 20), (20, 14)], floors=3, side=1)
    s.lamp(20, 12, 1)
    s.corridor([(20, 10), (20, 6), (60, 6), (60, 14), (76, 14), (76, 23)], floors=3)
    s.corridor([(40, 30), (60, 30), (60, 14)], floors=3)
    s.gate(69, 37, E); s.gate(76, 23, N)
    s.mark("spawn", 0, 69, 37)
    s.mark("goal", 0, 40, 30); s.mark("goal", 1, 20, 12)
    s.mark("exit", 0, 76, 23)
    return s, "Two harvest lamps", ["Ten souls at each lamp; the lower lamp is passed first."]


def st9(hard):
    s = Sketch(9, 53, 50)
    s.clearing(16, 43, 20, 46)
    s.corridor([(18, 43), (18, 32), (28, 32), (28, 26), (32, 26)], floors=2)
    s.corridor([(37, 5), (46, 5), (46, 14), (34, 14), (34, 24)], floors=2, side=1)
    s.lamp(34, 26, 0)
    s.gate(16, 43, S); s.setg(15, 43, "o")
    s.gate(37, 5, E)
    s.mark("spawn", 0, 16, 43); s.mark("spawn", 1, 37, 5)
    s.mark("goal", 0, 34, 26)
    s.mark("exit", 0, 16, 43); s.mark("exit", 1, 37, 5)
    return s, "Windmill hill", ["From the south-west meadow and the northern field the lanes meet at the lamp."]


def st10(hard):
    s = Sketch(10, 70, 48)
    s.corridor([(18, 46), (19, 46)], width=1, floors=0)
    s.corridor([(23, 46), (22, 46)], width=1, floors=0)
    s.corridor([(20, 46), (20, 30), (45, 30), (45, 12), (27, 12)], floors=3)
    s.lamp(25, 12, 0)
    s.gate(18, 46, E); s.gate(23, 46, W)
    s.mark("spawn", 0, 18, 46); s.mark("spawn", 1, 23, 46)
    s.mark("goal", 0, 25, 12)
    s.mark("exit", 0, 18, 46); s.mark("exit", 1, 23, 46)
    return s, "Gate square", ["Two doors open on the market square; the street lantern stands at the north end."]


def st11(hard):
    s = Sketch(11, 70, 63)
    s.corridor([(34, 23), (50, 23), (50, 50), (34, 50), (34, 48)], floors=3)
    s.corridor([(26, 48), (26, 50), (14, 50), (14, 12), (28, 12)], floors=3)
    s.lamp(30, 12, 0)
    s.plateau(24, 38, 36, 46, stairs=[34, 26],
              floors=[(26, 42), (30, 42), (34, 42), (28, 44), (32, 44)])
    s.gate(34, 23, E)
    s.mark("spawn", 0, 34, 23); s.mark("goal", 0, 30, 12); s.mark("exit", 0, 34, 23)
    return s, "Over the rooftops", ["The only way from the gate to the lantern runs over the roofs of the mill."]


def st12(hard):
    s = Sketch(12, 59, 44)
    s.clearing(46, 32, 53, 37)
    s.corridor([(45, 34), (46, 34)], width=1, floors=0)
    s.corridor([(51, 31), (51, 32)], width=1, floors=0)
    s.corridor([(48, 37), (48, 40), (20, 40), (20, 20), (35, 20), (35, 8), (17, 8)], floors=3)
    s.corridor([(20, 40), (8, 40), (8, 8), (13, 8)], floors=3, side=1)
    s.sluice(8, 24, "^", vertical=False)
    s.lamp(15, 8, 0)
    s.gate(45, 34, E); s.gate(51, 31, S)
    s.mark("spawn", 0, 45, 34); s.mark("spawn", 1, 51, 31)
    s.mark("goal", 0, 15, 8)
    s.mark("exit", 0, 45, 34); s.mark("exit", 1, 51, 31)
    return s, "The clock lane", ["A one-way gate on the west lane lets thieves go north only."]


def st13(hard):
    s = Sketch(13, 48, 43)
    s.corridor([(7, 22), (7, 30), (18, 30)], floors=2)
    s.lamp(20, 30, 0)
    s.corridor([(22, 30), (32, 30), (32, 22)], floors=2, side=1)
    s.corridor([(24, 7), (32, 7), (32, 18)], floors=2)
    s.lamp(32, 20, 1)
    s.gate(7, 22, S); s.gate(24, 7, E)
    s.mark("spawn", 0, 7, 22); s.mark("spawn", 1, 24, 7)
    s.mark("goal", 0, 20, 30); s.mark("goal", 1, 32, 20)
    s.mark("exit", 0, 7, 23); s.mark("exit", 1, 25, 7)
    return s, "Two lanterns", ["Each gate has its own lantern, and the lane between lets thieves reach both."]


def st14(hard):
    s = Sketch(14, 78, 66)
    s.corridor([(8, 45), (8, 58), (30, 58), (30, 42)], floors=3)
    s.lamp(30, 40, 0)
    s.corridor([(73, 25), (73, 50), (50, 50), (50, 32)], floors=3, side=1)
    s.lamp(50, 30, 1)
    s.corridor([(30, 40), (50, 40)], floors=3)
    s.corridor([(30, 38), (30, 20), (10, 20), (10, 6), (27, 6)], floors=3)
    s.corridor([(50, 28), (50, 20), (30, 20)], floors=3, side=1)
    s.sluice(40, 20, "<", across=2, vertical=True)
    s.gate(8, 45, S); s.gate(73, 25, S); s.gate(27, 6, E, block_behind=False); s.setg(28, 6, "~"); s.setg(28, 7, "~")
    s.mark("spawn", 0, 8, 45); s.mark("spawn", 1, 73, 25)
    s.mark("goal", 0, 30, 40); s.mark("goal", 1, 50, 30)
    s.mark("exit", 0, 27, 6); s.mark("exit", 1, 73, 36)
    return s, "The drowned chapel", ["Two lamps on the boardwalks; a sluice sends the northern walk west only."]


def st15(hard):
    s = Sketch(15, 62, 59)
    s.corridor([(23, 11), (10, 11), (10, 31), (29, 31)], floors=3)
    s.corridor([(39, 11), (52, 11), (52, 31), (33, 31)], floors=3, side=1)
    s.corridor([(19, 51), (44, 51)], floors=3)
    s.corridor([(31, 51), (31, 33)], floors=3)
    s.gate(23, 11, W); s.gate(39, 11, E); s.gate(19, 51, E); s.gate(44, 51, W)
    s.lamp(31, 31, 0)
    s.mark("spawn", 0, 23, 11); s.mark("spawn", 1, 44, 51); s.mark("spawn", 2, 39, 11); s.mark("spawn", 3, 19, 51)
    s.mark("goal", 0, 31, 31)
    s.mark("exit", 0, 39, 11); s.mark("exit", 1, 19, 51); s.mark("exit", 2, 23, 11); s.mark("exit", 3, 44, 51)
    return s, "The sunken ring", ["Four gates on two causeways; thieves circle the ring to reach the lamp in the middle."]


def st16(hard):
    s = Sketch(16, 55, 49)
    s.corridor([(36, 20), (6, 20), (6, 42), (8, 42)], floors=3)
    s.corridor([(38, 29), (6, 29)], floors=3, side=1)
    s.lamp(10, 42, 0)
    s.corridor([(12, 42), (48, 42), (48, 14), (30, 14), (30, 7), (47, 7)], floors=3)
    s.sluice(6, 35, "v", across=2)
    s.gate(36, 20, W); s.gate(38, 29, W); s.gate(47, 7, W)
    s.mark("spawn", 0, 18, 20); s.mark("spawn", 1, 36, 20); s.mark("spawn", 2, 16, 29); s.mark("spawn", 3, 38, 29)
    s.mark("goal", 0, 10, 42)
    s.mark("exit", 0, 47, 7)
    return s, "Sluice gates", ["Four doors of the ruin all lead west; the way out climbs to the north-east."]


def st17(hard):
    s = Sketch(17, 61, 46)
    s.corridor([(51, 12), (51, 4), (31, 4), (31, 18)], floors=3)
    s.corridor([(8, 12), (8, 4), (31, 4)], floors=3, side=1)
    s.lamp(30, 20, 0)
    s.corridor([(31, 22), (31, 26), (24, 26), (24, 31)], floors=2)
    s.corridor([(33, 19), (36, 19)], floors=0)
    s.plateau(34, 12, 42, 17, stairs=[36], floors=[(34, 13), (36, 13), (34, 15), (36, 15), (35, 17)])
    s.gate(51, 12, N); s.gate(8, 12, N); s.gate(24, 31, N)
    s.mark("spawn", 0, 51, 12); s.mark("spawn", 1, 8, 12)
    s.mark("goal", 0, 30, 20)
    s.mark("exit", 0, 24, 31)
    return s, "Ruin steps", ["The lamp stands below the ruin's terrace; golems on the terrace look down on the northern lanes."]


def st18(hard):
    s = Sketch(18, 59, 47)
    s.corridor([(17, 4), (12, 4), (12, 34), (27, 34)], floors=3)
    s.corridor([(41, 4), (46, 4), (46, 34), (31, 34)], floors=3, side=1)
    s.lamp(29, 34, 0)
    s.gate(17, 4, W); s.gate(41, 4, E)
    s.mark("spawn", 0, 17, 4); s.mark("spawn", 1, 41, 4)
    s.mark("goal", 0, 29, 34)
    s.mark("exit", 0, 17, 4); s.mark("exit", 1, 41, 4)
    return s, "The rampart stairs", ["Two wall gates, two long rampart walks down to the lamp in the south court."]


def st19(hard):
    s = Sketch(19, 74, 72)
    s.corridor([(23, 5), (8, 5), (8, 40), (20, 40), (20, 38)], floors=3)
    s.plateau(18, 26, 40, 36, stairs=[20, 38],
              floors=[(22, 32), (26, 32), (30, 32), (34, 32), (38, 32), (24, 34), (32, 34)])
    s.corridor([(38, 38), (38, 50), (42, 50)], floors=3)
    s.lamp(44, 50, 0)
    s.corridor([(69, 44), (69, 50), (46, 50)], floors=3, side=1)
    s.gate(23, 5, W); s.gate(69, 44, S)
    s.mark("spawn", 0, 23, 5); s.mark("spawn", 1, 69, 44)
    s.mark("goal", 0, 44, 50)
    s.mark("exit", 0, 23, 5); s.mark("exit", 1, 69, 44)
    return s, "Cloud bridge", ["The western band crosses the high bastion; the eastern one climbs from the cloud sea."]


def st20(hard):
    s = Sketch(20, 63, 62)
    s.corridor([(27, 33), (50, 33), (50, 10), (12, 10), (12, 50), (28, 50)], floors=3)
    s.lamp(30, 50, 0)
    s.corridor([(32, 50), (44, 50), (44, 34)], floors=3, side=1)
    s.corridor([(32, 33), (32, 37)], floors=0)
    s.sluice(44, 40, "^", across=2)
    s.gate(27, 33, E); s.gate(32, 37, N)
    s.mark("spawn", 0, 27, 33); s.mark("goal", 0, 30, 50); s.mark("exit", 0, 32, 37)
    return s, "The keep", ["The band circles the keep to the lamp; a one-way stair lane is its quick way back."]


def st21(hard):
    s = Sketch(21, 95, 66)
    s.corridor([(27, 5), (8, 5), (8, 30), (30, 30), (30, 37), (46, 37)], floors=3)
    s.lamp(48, 35, 0)
    s.corridor([(48, 37), (48, 48), (62, 48), (62, 46)], floors=3, side=1)
    s.plateau(60, 36, 84, 44, stairs=[62, 82],
              floors=[(64, 40), (68, 40), (72, 40), (76, 40), (80, 40), (66, 42), (74, 42)])
    s.corridor([(82, 46), (82, 48), (86, 48), (86, 38), (90, 38), (90, 42)], floors=3)
    s.gate(27, 5, W); s.gate(90, 42, N)
    s.mark("spawn", 0, 27, 5); s.mark("goal", 0, 48, 35); s.mark("exit", 0, 90, 42)
    return s, "The citadel crown", ["The last band walks the western rim to the lamp and flees over the high terrace."]


STAGES = [st0, st1, st2, st3, st4, st5, st6, st7, st8, st9, st10, st11, st12, st13, st14, st15, st16,
          st17, st18, st19, st20, st21]


def main(argv):
    which = [int(a) for a in argv] or range(22)
    OUT.mkdir(parents=True, exist_ok=True)
    for n in which:
        for mode in (0, 1):
            s, title, notes = STAGES[n](mode == 1)
            s.finish(hard=(mode == 1))
            s.write(mode, f"Stage {n} {'hard' if mode else 'normal'} mode: {title}", notes)


if __name__ == "__main__":
    main(sys.argv[1:])
