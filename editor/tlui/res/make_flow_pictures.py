#!/usr/bin/env python3
"""Writes the flow's button bitmaps and the service icons as XPM files.

Each service kind has a colour and a short glyph; a button bitmap (64 x 64)
exists as normal, selected and disabled picture, an icon (32 x 32) once.
Each starter template of the wizard has an icon (48 x 48) of its two kinds.
Run from this folder; the resource table names the files by number.
"""

FONT = {  # 5 x 7 glyphs
    'S': ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    'C': ["01110", "10001", "10000", "10000", "10000", "10001", "01110"],
    'B': ["11110", "10001", "10001", "11110", "10001", "10001", "11110"],
    'X': ["10001", "10001", "01010", "00100", "01010", "10001", "10001"],
    'F': ["11111", "10000", "10000", "11110", "10000", "10000", "10000"],
    'I': ["01110", "00100", "00100", "00100", "00100", "00100", "01110"],
    'M': ["10001", "11011", "10101", "10101", "10001", "10001", "10001"],
    'P': ["11110", "10001", "10001", "11110", "10000", "10000", "10000"],
    'T': ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    'E': ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    '>': ["10000", "01000", "00100", "00010", "00100", "01000", "10000"],
}

# kind: (glyphs, colour, normal, selected, disabled, icon)
KINDS = [
    ("start", ">", "2E7D32", 4045, 4046, 4044, None),
    ("scan", "SC", "1565C0", 4033, 4034, 4032, 4005),
    ("box", "B", "6D4C41", 4048, 4049, 4047, 4006),
    ("fax", "FX", "00838F", 4054, 4055, 4053, 4007),
    ("ifax", "IF", "00695C", 4057, 4058, 4056, 4008),
    ("mail", "M", "AD1457", 4060, 4061, 4059, 4011),
    ("print", "P", "4527A0", 4051, 4052, 4050, 4009),
    ("file", "FT", "EF6C00", 4063, 4064, 4062, 4010),
    ("external", "E", "37474F", 4067, 4065, 4066, None),
]


def darker(hex_colour, factor):
    r, g, b = (int(hex_colour[i:i + 2], 16) for i in (0, 2, 4))
    return "%02X%02X%02X" % (int(r * factor), int(g * factor), int(b * factor))


def picture(name, size, glyphs, fill, edge, scale):
    width = len(glyphs) * 6 * scale - scale
    left = (size - width) // 2
    top = (size - 7 * scale) // 2
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            ch = '.'
            if x < 2 or y < 2 or x >= size - 2 or y >= size - 2:
                ch = '#'
            gx, gy = x - left, y - top
            if 0 <= gy < 7 * scale and 0 <= gx < width:
                index, col = divmod(gx // scale, 6)
                if col < 5 and FONT[glyphs[index]][gy // scale][col] == '1':
                    ch = 'o'
            row.append(ch)
        rows.append('"' + ''.join(row) + '"')
    body = ",\n".join(rows)
    return (f"/* XPM */\nstatic const char* {name}[] = {{\n\"{size} {size} 3 1\",\n"
            f"\". c #{fill}\",\n\"# c #{edge}\",\n\"o c #FFFFFF\",\n{body}\n}};\n")


# Starter templates of the new-document wizard (48 x 48): what the template
# reads in the upper half, where it sends the result in the lower half, each
# half in the colour of its service kind.
STARTERS = [
    (4035, ("SC", "1565C0"), ("TIF", "EF6C00")),  # Scan to TIFF file (file transfer)
    (4037, ("SC", "1565C0"), ("M", "AD1457")),    # Scan to e-mail
    (4038, ("SC", "1565C0"), ("B", "6D4C41")),    # Scan (into a box)
    (4039, ("B", "6D4C41"), ("P", "4527A0")),     # Box (printed)
]


def starter(name, upper, lower):
    size, scale = 48, 2
    halves = [upper, lower]
    colours = {}
    lines = []
    rows = []
    for y in range(size):
        half = 0 if y < size // 2 else 1
        glyphs, colour = halves[half]
        fill = f"f{half}"
        edge = f"e{half}"
        colours[fill] = colour
        colours[edge] = darker(colour, 0.6)
        width = len(glyphs) * 6 * scale - scale
        left = (size - width) // 2
        top = half * (size // 2) + (size // 2 - 7 * scale) // 2
        row = []
        for x in range(size):
            ch = fill
            if x < 2 or y < 2 or x >= size - 2 or y >= size - 2 or y in (size // 2 - 1, size // 2):
                ch = edge
            gx, gy = x - left, y - top
            if 0 <= gy < 7 * scale and 0 <= gx < width:
                index, col = divmod(gx // scale, 6)
                if col < 5 and FONT[glyphs[index]][gy // scale][col] == '1':
                    ch = "oo"
            row.append(ch)
        rows.append('"' + ''.join(row) + '"')
    colours["oo"] = "FFFFFF"
    for key, colour in colours.items():
        lines.append(f'"{key} c #{colour}",')
    body = ",\n".join(rows)
    return (f"/* XPM */\nstatic const char* {name}[] = {{\n\"{size} {size} {len(colours)} 2\",\n" +
            "\n".join(lines) + f"\n{body}\n}};\n")


def main():
    lines = []
    for name, glyphs, colour, normal, selected, disabled, icon in KINDS:
        pictures = [(normal, colour, darker(colour, 0.6)),
                    (selected, darker(colour, 0.7), "FFD54F"),
                    (disabled, "9E9E9E", "757575")]
        for number, fill, edge in pictures:
            file_name = f"flow_{number}.xpm"
            with open(file_name, "w") as out:
                out.write(picture(f"flow_{number}", 64, glyphs, fill, edge, 4))
            lines.append(f"bitmap {number} {file_name}")
        if icon:
            file_name = f"service_{icon}.xpm"
            with open(file_name, "w") as out:
                out.write(picture(f"service_{icon}", 32, glyphs, colour, darker(colour, 0.6), 2))
            lines.append(f"icon {icon} {file_name}")
    for icon, upper, lower in STARTERS:
        file_name = f"starter_{icon}.xpm"
        with open(file_name, "w") as out:
            out.write(starter(f"starter_{icon}", upper, lower))
        lines.append(f"icon {icon} {file_name}")
    print("\n".join(lines))


if __name__ == "__main__":
    main()
