#!/usr/bin/env python3
"""Writes the editor's toolbar strips as XPM files.

A strip holds one 22 x 20 picture per toolbar button, in the order of the
buttons (Save, Cut, Copy, Paste, Delete, Move Up, Move Down, Help Topics);
magenta is the transparent colour.  Bitmap 4042 is the normal strip, 4043 the
hot one (the picture under the mouse), drawn a little brighter.  The
disabled look is made from the normal strip when the program loads it.
Run from this folder; the resource table names the files by number.
"""

W, H = 22, 20
ORDER = ["save", "cut", "copy", "paste", "delete", "up", "down", "help"]

PALETTE = {
    ".": "FF00FF",  # transparent
    "k": "000000",  # outline
    "w": "FFFFFF",
    "g": "C0C0C0",
    "d": "808080",
    "b": "1F4FA8",  # blue
    "B": "7FA6E8",  # light blue
    "r": "C62828",  # red
    "R": "F07070",  # light red
    "n": "8D5A2B",  # brown (clipboard)
    "y": "F2C94C",  # clip metal
    "e": "2E7D32",  # green (arrows)
    "E": "7CCB80",  # light green
}


class Canvas:
    def __init__(self):
        self.px = [["."] * W for _ in range(H)]

    def put(self, x, y, c):
        if 0 <= x < W and 0 <= y < H:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, fill, edge=None):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                border = x in (x0, x1) or y in (y0, y1)
                self.put(x, y, edge if (edge and border) else fill)

    def hline(self, x0, x1, y, c):
        for x in range(x0, x1 + 1):
            self.put(x, y, c)

    def line(self, x0, y0, x1, y1, c, thick=1):
        steps = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(steps + 1):
            x = round(x0 + (x1 - x0) * i / steps)
            y = round(y0 + (y1 - y0) * i / steps)
            for t in range(thick):
                self.put(x + t, y, c)

    def ring(self, cx, cy, r_out, r_in, c, inner=None):
        for y in range(H):
            for x in range(W):
                d = (x - cx) ** 2 + (y - cy) ** 2
                if d <= r_out * r_out and d > r_in * r_in:
                    self.put(x, y, c)
                elif inner and d <= r_in * r_in:
                    self.put(x, y, inner)


def page(c, x0, y0, x1, y1):
    c.rect(x0, y0, x1, y1, "w", "k")
    for y in range(y0 + 3, y1 - 1, 2):
        c.hline(x0 + 2, x1 - 2, y, "d")


def draw(kind):
    c = Canvas()
    if kind == "save":  # a diskette
        c.rect(3, 2, 18, 17, "b", "k")
        c.rect(6, 2, 15, 7, "g", "k")
        c.rect(12, 3, 14, 6, "b")
        c.rect(5, 11, 16, 17, "w", "k")
        c.hline(7, 14, 13, "d")
        c.hline(7, 14, 15, "d")
    elif kind == "cut":  # scissors: two blades crossing above two handles
        c.line(7, 1, 12, 11, "k", 2)
        c.line(14, 1, 9, 11, "k", 2)
        c.ring(6.5, 14.5, 4, 2, "r")
        c.ring(15, 14.5, 4, 2, "r")
    elif kind == "copy":  # two sheets, one over the other
        page(c, 2, 2, 12, 14)
        page(c, 8, 6, 18, 18)
    elif kind == "paste":  # a clipboard with a sheet on it
        c.rect(3, 3, 15, 18, "n", "k")
        c.rect(6, 1, 12, 4, "y", "k")
        page(c, 9, 7, 19, 19)
    elif kind == "delete":  # a red cross
        c.line(4, 3, 16, 16, "r", 3)
        c.line(16, 3, 4, 16, "r", 3)
    elif kind in ("up", "down"):  # a green arrow
        rows = []
        for i in range(7):  # the head
            rows.append((10 - i, 11 + i))
        for i in range(8):  # the shaft
            rows.append((8, 13))
        top = 3
        for i, (x0, x1) in enumerate(rows):
            y = top + i if kind == "up" else top + len(rows) - 1 - i
            c.hline(x0, x1, y, "e")
            c.put(x0 - 1, y, "k")
            c.put(x1 + 1, y, "k")
        end = top + len(rows) if kind == "up" else top - 1
        c.hline(7, 14, end, "k")
    elif kind == "help":  # a question mark in a blue disc
        c.ring(10.5, 10, 9, 0, "b")
        mark = [
            "..wwww..",
            ".ww..ww.",
            ".....ww.",
            "....ww..",
            "...ww...",
            "...ww...",
            "........",
            "...ww...",
            "...ww...",
        ]
        for y, row in enumerate(mark):
            for x, ch in enumerate(row):
                if ch == "w":
                    c.put(7 + x, 5 + y, "w")
    return c


def brighter(hex_colour):
    if hex_colour == "FF00FF":
        return hex_colour
    r, g, b = (int(hex_colour[i:i + 2], 16) for i in (0, 2, 4))
    return "%02X%02X%02X" % tuple(min(255, v + (255 - v) // 3) for v in (r, g, b))


def strip(name, palette):
    canvases = [draw(kind) for kind in ORDER]
    rows = []
    for y in range(H):
        rows.append('"' + "".join("".join(cv.px[y]) for cv in canvases) + '"')
    colours = [f'"{key} c #{value}"' for key, value in palette.items()]
    return (f"/* XPM */\nstatic const char* {name}[] = {{\n\"{W * len(ORDER)} {H} {len(palette)} 1\",\n"
            + ",\n".join(colours + rows) + "\n};\n")


def main():
    with open("toolbar_4042.xpm", "w") as out:
        out.write(strip("toolbar_4042", PALETTE))
    with open("toolbar_4043.xpm", "w") as out:
        out.write(strip("toolbar_4043", {k: brighter(v) for k, v in PALETTE.items()}))
    print("bitmap 4042 toolbar_4042.xpm\nbitmap 4043 toolbar_4043.xpm")


if __name__ == "__main__":
    main()
