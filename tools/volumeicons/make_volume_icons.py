#!/usr/bin/env python3
"""Draws the six icons of the volume sliders: a speaker, a note and a spark, each also crossed out.

48 x 48, white on transparent, anti-aliased by 4 x 4 supersampling. Run from the repository root:
    python3 tools/volumeicons/make_volume_icons.py resources/materials
Only the standard library is used (the PNG is written with zlib).
"""
import math
import os
import struct
import sys
import zlib

SIZE = 48
SAMPLES = 4


def speaker(x, y, waves):
    # Box and cone, facing right.
    if 8 <= x <= 16 and 18 <= y <= 30:
        return True
    if 16 <= x <= 27:
        half = 6 + (x - 16) * (10.0 / 11.0)
        if abs(y - 24) <= half:
            return True
    if waves:
        d = math.hypot(x - 26, y - 24)
        angle = abs(math.atan2(y - 24, x - 26))
        if x > 28 and angle < 0.9:
            if 6.5 <= d <= 9.5 or 13 <= d <= 16:
                return True
    return False


def note(x, y):
    # An eighth note: tilted oval head, stem, and a flag curving down to the right.
    dx, dy = x - 18, y - 34
    c, s = math.cos(-0.45), math.sin(-0.45)
    u, v = dx * c - dy * s, dx * s + dy * c
    if (u / 7.5) ** 2 + (v / 5.2) ** 2 <= 1:
        return True
    if 22.5 <= x <= 25.5 and 8 <= y <= 33:
        return True
    if 25 <= x <= 35:
        t = (x - 25) / 10.0
        top = 8 + t * 9 + math.sin(t * math.pi) * 3
        if top <= y <= top + 5 - t * 2:
            return True
    return False


def spark(x, y):
    # A four-pointed star with a small second one up and to the right.
    def star(cx, cy, r):
        dx, dy = abs(x - cx) / r, abs(y - cy) / r
        return math.sqrt(dx) + math.sqrt(dy) <= 1.0
    return star(22, 26, 17) or star(36, 11, 7)


def crossed(shape):
    # The shape with a diagonal bar from the top left to the bottom right and a clear gap beside it.
    def draw(x, y):
        d = (x - y) / math.sqrt(2)
        along = (x + y) / math.sqrt(2)
        in_span = 6 * math.sqrt(2) <= along <= 42 * math.sqrt(2)
        if abs(d) <= 2.0 and in_span:
            return True
        if abs(d) <= 4.5 and in_span:
            return False
        return shape(x, y)
    return draw


def render(shape):
    rows = []
    for py in range(SIZE):
        row = bytearray()
        for px in range(SIZE):
            hits = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    if shape(px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES):
                        hits += 1
            row += bytes((255, 255, 255, round(255 * hits / (SAMPLES * SAMPLES))))
        rows.append(bytes(row))
    return rows


def write_png(path, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b"".join(b"\x00" + row for row in rows)
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


ICONS = {
    "ic_volume_up_white_48dp.png": lambda x, y: speaker(x, y, True),
    "ic_volume_mute_white_48dp.png": crossed(lambda x, y: speaker(x, y, False)),
    "ic_music_48dp.png": note,
    "ic_music_off_48dp.png": crossed(note),
    "ic_effects_48dp.png": spark,
    "ic_effects_off_48dp.png": crossed(spark),
}


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "resources/materials"
    os.makedirs(out, exist_ok=True)
    for name, shape in ICONS.items():
        write_png(os.path.join(out, name), render(shape))


if __name__ == "__main__":
    main()
