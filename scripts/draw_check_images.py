#!/usr/bin/env python3
"""Draws the check-box images of the component library from geometry alone.

Writes assets/ui/controls/check-frames.png (a 131 x 16 strip: six 21 x 16 frames, each
followed but the last by a one-pixel magenta separator column) and
assets/ui/controls/tick.png (a 13 x 12 green tick on transparent white, the source the
vector check box tints). Only the standard library is used: shapes are sampled 4 x 4
per pixel for soft edges and the PNG is written with zlib.

Run from the repository root: python3 scripts/draw_check_images.py
"""
import math
import os
import struct
import zlib

SAMPLES = 4
FRAME_W, FRAME_H = 21, 16
MAGENTA = (255, 0, 255, 255)
GREEN = (46, 160, 60)


def write_png(path, width, height, pixels):
    """pixels: rows of (r, g, b, a) tuples."""
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for r, g, b, a in row:
            raw += bytes((r, g, b, a))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as out:
        out.write(png)


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def coverage(inside, x, y):
    """Share of the pixel (x, y) for which inside(sample_x, sample_y) holds."""
    hits = 0
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            if inside(x + (sx + 0.5) / SAMPLES, y + (sy + 0.5) / SAMPLES):
                hits += 1
    return hits / (SAMPLES * SAMPLES)


def tick_shape(points, thickness):
    def inside(px, py):
        return any(segment_distance(px, py, *points[i], *points[i + 1]) <= thickness / 2
                   for i in range(len(points) - 1))
    return inside


def over(dst, colour, alpha):
    """Source-over of a straight colour at the alpha on a straight RGBA pixel."""
    r, g, b, a = dst
    src_a = alpha
    out_a = src_a + a / 255 * (1 - src_a)
    if out_a <= 0:
        return (0, 0, 0, 0)
    mix = [(c * src_a + d * a / 255 * (1 - src_a)) / out_a for c, d in zip(colour, (r, g, b))]
    return tuple(int(round(v)) for v in mix) + (int(round(out_a * 255)),)


def blank(width, height, pixel=(0, 0, 0, 0)):
    return [[pixel] * width for _ in range(height)]


def paint(image, shape, colour, alpha=1.0):
    for y, row in enumerate(image):
        for x in range(len(row)):
            share = coverage(shape, x, y)
            if share > 0:
                row[x] = over(row[x], colour, share * alpha)


def box_frame(border, fill):
    """A 14 x 14 box at (2, 1) of the frame: a one-pixel border round a fill."""
    image = blank(FRAME_W, FRAME_H)
    for y in range(1, 15):
        for x in range(2, 16):
            edge = x in (2, 15) or y in (1, 14)
            image[y][x] = (border if edge else fill) + (255,)
    return image


def tick_frame(points, thickness):
    image = blank(FRAME_W, FRAME_H)
    paint(image, tick_shape(points, thickness), GREEN)
    return image


def frames():
    large = tick_frame([(2.5, 8.0), (7.0, 13.0), (17.5, 1.5)], 3.2)      # about 16 x 15, out of the box
    hover_box = box_frame((72, 92, 128), (246, 248, 252))
    small = tick_frame([(4.5, 7.5), (7.5, 11.0), (13.5, 3.5)], 2.2)     # 12 x 11 inside the box
    small_again = tick_frame([(4.5, 8.0), (7.8, 11.2), (13.5, 3.8)], 2.4)
    normal_box = box_frame((170, 176, 184), (250, 250, 250))
    disabled_box = box_frame((96, 100, 108), (188, 196, 212))
    return [large, hover_box, small, small_again, normal_box, disabled_box]


def strip():
    parts = frames()
    width = len(parts) * FRAME_W + len(parts) - 1
    image = blank(width, FRAME_H)
    x0 = 0
    for i, frame in enumerate(parts):
        for y in range(FRAME_H):
            image[y][x0:x0 + FRAME_W] = frame[y]
        x0 += FRAME_W
        if i + 1 < len(parts):
            for y in range(FRAME_H):
                image[y][x0] = MAGENTA
            x0 += 1
    return width, image


def tick():
    # Transparent pixels are white: the tint keeps pure white as it is, and turns every
    # other pixel's darkness into alpha, so the soft edge is the green fading to white.
    image = blank(13, 12, (255, 255, 255, 0))
    shape = tick_shape([(1.5, 6.0), (5.0, 10.0), (11.5, 1.5)], 2.6)
    for y, row in enumerate(image):
        for x in range(len(row)):
            share = coverage(shape, x, y)
            if share > 0:
                row[x] = tuple(int(round(255 * (1 - share) + c * share)) for c in GREEN) + (255,)
    return image


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "ui", "controls")
    os.makedirs(root, exist_ok=True)
    width, image = strip()
    write_png(os.path.join(root, "check-frames.png"), width, FRAME_H, image)
    write_png(os.path.join(root, "tick.png"), 13, 12, tick())


if __name__ == "__main__":
    main()
