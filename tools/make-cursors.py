#!/usr/bin/env python3
"""Writes the library's drag cursors (32x32, monochrome) into resources/:
curcopy.cur, curlink.cur, curmove.cur, curnone.cur, and the split-bar cursors
cursplitv.cur (a bar that moves left and right) and cursplith (up and down). Run again after changing a shape."""
import os
import struct

ARROW = [
    "B...........",
    "BB..........",
    "BWB.........",
    "BWWB........",
    "BWWWB.......",
    "BWWWWB......",
    "BWWWWWB.....",
    "BWWWWWWB....",
    "BWWWWWWWB...",
    "BWWWWWWWWB..",
    "BWWWWWBBBBB.",
    "BWWBWWB.....",
    "BWB.BWWB....",
    "BB..BWWB....",
    "B....BWWB...",
    ".....BWWB...",
    "......BB....",
]

BOX = [
    "BBBBBBBBBBB",
    "BWWWWWWWWWB",
    "BWWWWWWWWWB",
    "BWWWWWWWWWB",
    "BWWWWWWWWWB",
    "BWWWWWWWWWB",
    "BWWWWWWWWWB",
    "BWWWWWWWWWB",
    "BWWWWWWWWWB",
    "BWWWWWWWWWB",
    "BBBBBBBBBBB",
]

PLUS = ["....B....", "....B....", "....B....", "....B....", "BBBBBBBBB",
        "....B....", "....B....", "....B....", "....B...."]
LINK = ["....BBBBB", "......BBB", ".....B.BB", "....B...B", "...B.....",
        "..B......", ".B.......", "B........", "........."]

NONE = [
    "......BBBBBBB......",
    "....BBWWWWWWWBB....",
    "...BWWBBBBBBBWWB...",
    "..BWBB.......BBWB..",
    ".BWB.........BWWB..",
    ".BWB........BWBWB..",
    "BWB........BWB.BWB.",
    "BWB.......BWB..BWB.",
    "BWB......BWB...BWB.",
    "BWB.....BWB....BWB.",
    "BWB....BWB.....BWB.",
    "BWB...BWB......BWB.",
    ".BWB.BWB.......BWB.",
    ".BWBBWB.......BWB..",
    "..BWWB.......BWB...",
    "..BWBB.......BBWB..",
    "...BWWBBBBBBBWWB...",
    "....BBWWWWWWWBB....",
    "......BBBBBBB......",
]

# Two bars with arrows pointing away from them; the hot spot is the middle.
SPLIT = [
    "........BB.BB........",
    "........BWBWB........",
    "........BWBWB........",
    "...B....BWBWB....B...",
    "..BB....BWBWB....BB..",
    ".BWBBBBBBWBWBBBBBBWB.",
    "BWWWWWWWWWBWWWWWWWWWB",
    ".BWBBBBBBWBWBBBBBBWB.",
    "..BB....BWBWB....BB..",
    "...B....BWBWB....B...",
    "........BWBWB........",
    "........BWBWB........",
    "........BB.BB........",
]


def blank():
    return [["." for _ in range(32)] for _ in range(32)]


def paint(grid, shape, ox, oy):
    for y, row in enumerate(shape):
        for x, c in enumerate(row):
            if c != ".":
                grid[oy + y][ox + x] = c


def cursor_bytes(grid, hx, hy):
    xor_rows, and_rows = [], []
    for row in reversed(grid):  # bottom-up
        xbits = abits = 0
        for x, c in enumerate(row):
            bit = 1 << (31 - x)
            if c == "W":
                xbits |= bit
            elif c == ".":
                abits |= bit
        xor_rows.append(struct.pack(">I", xbits))
        and_rows.append(struct.pack(">I", abits))
    header = struct.pack("<IiiHHIIiiII", 40, 32, 64, 1, 1, 0, 256, 0, 0, 2, 0)
    palette = struct.pack("<II", 0x000000, 0xFFFFFF)
    image = header + palette + b"".join(xor_rows) + b"".join(and_rows)
    directory = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", 32, 32, 0, 0, hx, hy, len(image), 6 + 16)
    return directory + entry + image


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")
    shapes = {}
    g = blank(); paint(g, ARROW, 0, 0); paint(g, BOX, 12, 18); paint(g, PLUS, 13, 19)
    shapes["curcopy.cur"] = g
    g = blank(); paint(g, ARROW, 0, 0); paint(g, BOX, 12, 18); paint(g, LINK, 13, 19)
    shapes["curlink.cur"] = g
    g = blank(); paint(g, ARROW, 0, 0); paint(g, BOX, 12, 18)
    shapes["curmove.cur"] = g
    g = blank(); paint(g, NONE, 6, 6)
    shapes["curnone.cur"] = g
    g = blank(); paint(g, SPLIT, 6, 10)
    shapes["cursplitv.cur"] = g
    g = blank(); paint(g, ["".join(row[x] for row in SPLIT) for x in range(len(SPLIT[0]))], 10, 6)
    shapes["cursplith.cur"] = g
    for name, grid in shapes.items():
        hot = {"curnone.cur": (15, 15), "cursplitv.cur": (16, 16), "cursplith.cur": (16, 16)}.get(name, (0, 0))
        with open(os.path.join(out, name), "wb") as f:
            f.write(cursor_bytes(grid, *hot))


if __name__ == "__main__":
    main()
