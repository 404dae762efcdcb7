#!/usr/bin/env python3
"""Drafting aid for the enemy rosters (not run by the build).

Writes content/stages/enemy_SS_MM.csv from the wave plans below. The CSV files are the rosters the
game reads (copied into data/stage/ by the stage compiler); once drawn they may be edited by hand.

    python3 tools/stages/sketch_rosters.py [stage ...]

A plan gives each stage its lanes (spawn, goal, exit point numbers), its number of waves, a strength
(hit points of a plain thief in tovra shots) and how that grows. Every area has six characters with
their own part in the waves:
  0 plain walker     1 runner (fast, frail)     2 brute (slow, tough)
  3 shield bearer    4 swarm (many, frail)      5 raider (carries two souls)
The kinds with special behaviour take the parts that suit them: the velden runner `trelm`, the
harrowby brute `skellig` and the delmoor brute `vulcet` halve their speed while carrying a soul, and
the crestfall shield bearer `felwyn` walks with an escort and shields everyone within 8 pixels.
"""
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
OUT = ROOT / "content" / "stages"

AREA_CHARS = [
    ["pell", "wisk", "quendo", "vexa", "duvane", "zirel"],
    ["cresh", "trelm", "oskel", "vantle", "kesset", "brume"],
    ["holtz", "parvo", "skellig", "wendle", "corvane", "jissa"],
    ["tollis", "grenna", "vulcet", "embrik", "lothe", "drissel"],
    ["gaddo", "barrow", "quiss", "felwyn", "hestor", "pimble"],
]

# part: (hit point factor, shield factor, speed factor, size, souls, count factor, interval, reward factor)
PARTS = [
    (1.0, 0.0, 1.0, 8, 1, 1.0, 70, 1.0),   # plain walker
    (0.55, 0.0, 1.6, 7, 1, 1.0, 50, 0.8),  # runner
    (2.4, 0.0, 0.65, 11, 1, 0.5, 110, 2.0),  # brute
    (0.8, 0.6, 0.9, 8, 1, 0.8, 80, 1.5),   # shield bearer
    (0.35, 0.0, 1.15, 6, 1, 2.0, 28, 0.5),  # swarm
    (1.3, 0.0, 1.05, 9, 2, 0.6, 90, 1.6),  # raider
]

# stage: lanes [(spawn, goal, exit)], waves, strength, growth per wave, base speed, base count, reward
PLANS = {
    0: ([(0, 0, 0)], 8, 2.0, 0.22, 0.55, 5, 14),
    1: ([(0, 0, 0)], 10, 2.4, 0.22, 0.55, 6, 14),
    2: ([(0, 0, 0)], 11, 2.8, 0.22, 0.6, 6, 14),
    3: ([(0, 0, 0)], 12, 3.2, 0.22, 0.6, 6, 15),
    4: ([(0, 0, 0)], 12, 3.6, 0.22, 0.6, 7, 15),
    5: ([(0, 0, 0)], 14, 4.2, 0.22, 0.62, 7, 16),
    6: ([(0, 0, 0), (1, 0, 1)], 14, 4.6, 0.2, 0.62, 6, 17),
    7: ([(0, 0, 0)], 15, 5.2, 0.2, 0.62, 8, 18),
    8: ([(0, 0, 0), (0, 1, 0)], 15, 5.6, 0.2, 0.64, 7, 18),
    9: ([(0, 0, 0), (1, 0, 1)], 16, 6.2, 0.2, 0.64, 7, 19),
    10: ([(0, 0, 0), (1, 0, 1)], 16, 6.8, 0.2, 0.66, 7, 20),
    11: ([(0, 0, 0)], 17, 7.4, 0.2, 0.66, 9, 20),
    12: ([(0, 0, 0), (1, 0, 1)], 17, 8.0, 0.2, 0.66, 7, 21),
    13: ([(0, 0, 0), (1, 1, 1), (0, 1, 0), (1, 0, 1)], 18, 8.6, 0.2, 0.68, 6, 22),
    14: ([(0, 0, 0), (1, 1, 1), (0, 1, 0), (1, 0, 1)], 18, 9.2, 0.2, 0.68, 6, 22),
    15: ([(0, 0, 0), (1, 0, 1), (2, 0, 2), (3, 0, 3)], 18, 9.8, 0.2, 0.68, 5, 23),
    16: ([(0, 0, 0), (1, 0, 0), (2, 0, 0), (3, 0, 0)], 19, 10.4, 0.2, 0.7, 5, 23),
    17: ([(0, 0, 0), (1, 0, 0)], 19, 11.0, 0.2, 0.7, 7, 24),
    18: ([(0, 0, 0), (1, 0, 1)], 20, 11.8, 0.2, 0.7, 7, 25),
    19: ([(0, 0, 0), (1, 0, 1)], 20, 12.6, 0.2, 0.72, 7, 26),
    20: ([(0, 0, 0)], 21, 13.4, 0.2, 0.72, 9, 27),
    21: ([(0, 0, 0)], 24, 14.5, 0.2, 0.74, 10, 28),
}

# Waves are told apart by which parts march in them; the cycle repeats, and every fourth wave the big
# variant of the part leads (more hit points, more souls); the last wave is a band of big raiders.
WAVE_PARTS = [[0], [1], [0, 4], [2], [3, 0], [5], [4, 1], [2, 3], [0, 5], [1, 4], [3, 2], [5, 0]]
HARD_WAVE_PARTS = [[0], [1, 4], [2], [3, 1], [5], [4, 1], [2, 3], [0, 5], [1, 4], [3, 2], [5, 1], [4, 4]]

# How much tougher the thieves are than the plan's base strength: more so further into the campaign;
# in hard mode on top of that a little more with every wave (the first waves are as in normal mode,
# the last ones 15 % tougher).
def STRENGTH_NORMAL(stage):
    return 1.0 + 0.045 * stage


def STRENGTH_HARD(stage):
    return 1.6 - 0.03 * stage


# Hard-mode thieves pay less for their defeat, so fewer golems stand and a hard clear scores less;
# on the stages that are already the hardest in hard mode they pay in full.
REWARD_HARD = [0.5] * 12 + [1.0, 1.0, 1.0, 0.55, 1.0, 1.0, 1.0, 1.0, 0.7, 1.0]
# ... and walk faster, so that they reach the lamp sooner and a leak costs souls sooner.
def SPEED_HARD(stage):
    return 1.35 - 0.012 * stage

HEADER = ("on,start frame,-,wave,kind,draw,count,hit points,shield,speed,size,souls,reward,interval,"
          "spawn,goal,exit")


def key(word, big):
    return f'"{word}大"' if big else f'"{word}"'


def plan_rows(stage, hard):
    lanes, waves, strength, growth, speed, count, reward = PLANS[stage]
    area = 0 if stage <= 5 else 1 if stage <= 9 else 2 if stage <= 13 else 3 if stage <= 17 else 4
    chars = AREA_CHARS[area]
    strength *= STRENGTH_NORMAL(stage)
    if hard:
        waves += 2
        reward *= REWARD_HARD[stage]
        speed *= SPEED_HARD(stage)
        count = count + 1
    rows = []
    frame = 240
    cycle = HARD_WAVE_PARTS if hard else WAVE_PARTS
    for w in range(1, waves + 1):
        parts = cycle[(w - 1) % len(cycle)]
        last = w == waves
        big_wave = (w % 4 == 0) or last
        if last:
            parts = [5, 2] if not hard else [5, 2, 3]
        hp_scale = strength * (1 + growth * (w - 1))
        if hard:
            hp_scale *= STRENGTH_HARD(stage) + 0.15 * (w - 1) / (waves - 1)
        wave_start = frame
        wave_end = frame
        for gi, part in enumerate(parts):
            hpf, shf, spf, size, souls, cnf, interval, rwf = PARTS[part]
            big = big_wave and gi == 0
            lane = lanes[(w + gi) % len(lanes)]
            n = max(1, round(count * cnf * (0.5 if big else 1.0)))
            hp = hp_scale * hpf * (3.0 if big else 1.0)
            cap = min(3, souls + (1 if big else 0))
            sz = size + (5 if big else 0)
            sp = speed * spf * (0.8 if big else 1.0)
            iv = int(interval * (0.85 if hard else 1.0) * (1.4 if big else 1.0))
            rw = reward * rwf * (2.5 if big else 1.0)
            word = chars[part]
            # the crestfall shield bearer walks in front of an escort of plain walkers
            escort = area == 4 and part == 3
            start = wave_end if (hard and gi > 0 and len(lanes) > 1) else max(wave_end, wave_start)
            if escort:
                # one bearer and one walker side by side, again and again
                t = start
                for _ in range(n):
                    rows.append([t, w, key(word, big), key(word, big), 1, int(hp * 10000), int(hp * shf * 10000),
                                 round(sp, 3), sz, cap, int(rw), iv, lane])
                    rows.append([t, w, key(chars[0], False), key(chars[0], False), 1, int(hp_scale * 10000),
                                 0, round(sp, 3), PARTS[0][3], 1, int(reward), iv, lane])
                    t += iv
                wave_end = t - iv
            else:
                rows.append([start, w, key(word, big), key(word, big), n, int(hp * 10000), int(hp * shf * 10000),
                             round(sp, 3), sz, cap, int(rw), iv, lane])
                wave_end = start + (n - 1) * iv
            if hard and w >= 6 and len(lanes) > 1 and not escort:
                # in hard mode every band also comes by a second lane at the same time
                other = lanes[(w + gi + 1) % len(lanes)]
                rows.append([wave_end + iv, w, key(word, big), key(word, big), max(1, n // 3), int(hp * 10000),
                             int(hp * shf * 10000), round(sp, 3), sz, cap, int(rw), iv, other])
                wave_end = wave_end + iv + (max(1, n // 3) - 1) * iv
            wave_end += iv
        gap = 540 if hard else 600
        frame = wave_end + gap
    return rows


def write(stage, mode):
    rows = plan_rows(stage, mode == 1)
    lines = [HEADER]
    lines.append(f"2,stage {stage} {'hard' if mode else 'normal'} mode: {rows[-1][1]} waves, "
                 f"{sum(r[4] for r in rows)} thieves")
    for (start, w, kind, draw, n, hp, sh, sp, sz, cap, rw, iv, lane) in rows:
        lines.append(f"1,{start},0,{w},{kind},{draw},{n},{hp},{sh},{sp},{sz},{cap},{rw},{iv},"
                     f"{lane[0]},{lane[1]},{lane[2]}")
    lines.append("0,,,,,,,,,,,,,,,,")
    (OUT / f"enemy_{stage:02d}_{mode:02d}.csv").write_text("\n".join(lines) + "\n", encoding="utf-8")


def main(argv):
    which = [int(a) for a in argv] or range(22)
    for n in which:
        for mode in (0, 1):
            write(n, mode)


if __name__ == "__main__":
    main(sys.argv[1:])
