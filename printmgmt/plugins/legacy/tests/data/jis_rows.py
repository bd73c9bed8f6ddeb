#!/usr/bin/python3
"""Prints, for each row of JIS X 0208, the row's characters as JIS text (ESC $ B
... ESC ( J) and as Shift-JIS, in hex, one row a line: every character that
python3's iso2022_jp codec decodes and its cp932 codec encodes."""
for row in range(1, 95):
    jis = b''
    sjis = b''
    for cell in range(1, 95):
        pair = bytes([0x20 + row, 0x20 + cell])
        try:
            text = (b'\x1b$B' + pair + b'\x1b(B').decode('iso2022_jp')
            encoded = text.encode('cp932')
        except (UnicodeDecodeError, UnicodeEncodeError):
            continue
        if len(text) != 1:
            continue
        jis += pair
        sjis += encoded
    if jis:
        print((b'\x1b$B' + jis + b'\x1b(J').hex(), sjis.hex())
