#!/usr/bin/env python3
"""Draws the component library's built-in images into assets/ui/.

Every picture is made here from simple shapes (polygons, discs, strokes, rounded
boxes), anti-aliased by 4 x 4 supersampling, and written as an RGBA PNG with the
standard library only. Strips put their frames side by side with one-pixel
separator columns in the key colour the library cuts them with.

Run: python3 scripts/draw_ui_assets.py   (writes assets/ui/*.png)
"""
import math
import os

from png_draw import (DARK_MAGENTA, MAGENTA, Image, box_outline, disc, polygon, ring, rgb, rounded_box,
                      stroke, strip, vertical)

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "ui")


# ---- the pictures ----------------------------------------------------------------------

GREEN_TICK = [(1.6, 6.4), (5.0, 9.8), (11.6, 2.0)]


def tick(w, h, points, width, top, bottom):
    img = Image(w, h)
    img.shape(stroke(points, width), vertical(rgb(top), rgb(bottom), 0, h))
    return img


def check_box_frame(kind):
    img = Image(21, 16)
    box = (1, 1, 15, 15)
    if kind == 1:
        img.shape(stroke([(2.0, 8.5), (7.0, 13.5), (17.5, 1.5)], 3.0), vertical(rgb(0x6CC23A), rgb(0x3C8A12), 0, 16))
        return img
    if kind in (2, 5, 6):
        rim = {2: 0x4C6C8C, 5: 0xA0A0A0, 6: 0x404A55}[kind]
        fill = {2: 0xF4F8FC, 5: 0xF6F6F6, 6: 0x9AA8B8}[kind]
        img.shape(rounded_box(*box, 1.5), rgb(fill))
        img.shape(box_outline(*box, 1.5, 1.0), rgb(rim))
        return img
    # 3 and 4: a small tick inside the box area (4 a lighter second drawing)
    top, bottom = (0x59B22A, 0x2F7A0C) if kind == 3 else (0x7CCB4E, 0x4B9624)
    img.shape(stroke([(3.2, 8.2), (6.6, 11.6), (13.2, 3.6)], 2.2), vertical(rgb(top), rgb(bottom), 2, 13))
    return img


def radio_frame(kind):
    img = Image(14, 14)
    if kind in (1, 4, 5):
        rim = {1: 0x8496A8, 4: 0x909090, 5: 0x7890A8}[kind]
        fill = {1: 0xE6EAED, 4: 0xE9E9E9, 5: 0xD0D8DD}[kind]
        img.shape(disc(7, 7, 6.5), rgb(fill))
        if kind == 5:
            img.shape(lambda x, y: disc(7, 7, 6.0)(x, y) and y > 9, rgb(0xA8D8F8, 150))
        img.shape(ring(7, 7, 6.5, 1.0), rgb(rim))
        return img
    top, bottom = (0x5D9702, 0x538506) if kind == 2 else (0x497800, 0x3E6502)
    img.shape(lambda x, y: 3 <= x <= 11 and 3 <= y <= 11 and abs(x - 7) + abs(y - 7) <= 6.2,
              vertical(rgb(top), rgb(bottom), 3, 11))
    return img


def close_glyph(state):
    img = Image(14, 14)
    if state > 0:
        img.shape(disc(7, 7, 6.5), rgb(0xE04848 if state == 1 else 0xB02A2A))
    colour = rgb(0xFFFFFF) if state > 0 else rgb(0x606060)
    img.shape(stroke([(4, 4), (10, 10)], 1.6), colour)
    img.shape(stroke([(10, 4), (4, 10)], 1.6), colour)
    return img


def caption_glyph(kind, state, width):
    """One caption-button frame: glyph over a state background (0 normal .. 3 disabled)."""
    img = Image(width, 20)
    if state in (1, 2):
        back = (0xE81123 if kind == "close" else 0xFFFFFF, 200 if kind == "close" else (60 if state == 1 else 110))
        img.shape(lambda x, y: True, rgb(back[0], back[1] if kind != "close" or state == 1 else 255))
    glyph = rgb(0xFFFFFF, 110 if state == 3 else 255)
    cx, cy = width / 2.0, 10.0
    if kind == "close":
        img.shape(stroke([(cx - 4.5, cy - 4.5), (cx + 4.5, cy + 4.5)], 1.5), glyph)
        img.shape(stroke([(cx + 4.5, cy - 4.5), (cx - 4.5, cy + 4.5)], 1.5), glyph)
    elif kind == "minimise":
        img.shape(stroke([(cx - 5, cy + 3.5), (cx + 5, cy + 3.5)], 1.6), glyph)
    elif kind == "maximise":
        img.shape(box_outline(cx - 5, cy - 5, cx + 5, cy + 5, 0, 1.4), glyph)
    elif kind == "restore":
        img.shape(box_outline(cx - 5, cy - 2.5, cx + 2.5, cy + 5, 0, 1.3), glyph)
        img.shape(stroke([(cx - 2.5, cy - 2.5), (cx - 2.5, cy - 5), (cx + 5, cy - 5), (cx + 5, cy + 2.5),
                          (cx + 2.5, cy + 2.5)], 1.3), glyph)
    elif kind == "menu":
        for dy in (-4, 0, 4):
            img.shape(stroke([(cx - 5, cy + dy), (cx + 5, cy + dy)], 1.4), glyph)
    elif kind == "skin":
        img.shape(polygon([(cx - 6, cy - 2), (cx - 3, cy - 5.5), (cx + 3, cy - 5.5), (cx + 6, cy - 2),
                           (cx + 4, cy), (cx + 4, cy + 5.5), (cx - 4, cy + 5.5), (cx - 4, cy)]), glyph)
    else:  # an unused slot keeps a small dot so every frame shows something
        img.shape(disc(cx, cy, 1.5), glyph)
    return img


def caption_strip_first_style():
    # 30 frames: 26 of 28 px and the last 4 (close) of 42 px; skin 6-9, menu 11-14,
    # minimise 15-18, maximise 19-22, restore 23-26, close 27-30.
    layout = {range(6, 10): "skin", range(11, 15): "menu", range(15, 19): "minimise",
              range(19, 23): "maximise", range(23, 27): "restore", range(27, 31): "close"}
    frames = []
    for n in range(1, 31):
        kind = next((k for r, k in layout.items() if n in r), "spare")
        first = next((r.start for r in layout if n in r), n)
        frames.append(caption_glyph(kind, (n - first) % 4, 42 if n >= 27 else 28))
    return strip(frames, DARK_MAGENTA)


def caption_strip_second_style():
    # 18 frames, three states each (no disabled frame): close 1-3 (39, 38, 38 px),
    # maximise, restore, minimise, menu, skin; the rest share 422 px (28, the last two 29).
    frames = [caption_glyph("close", s, w) for s, w in enumerate((39, 38, 38))]
    widths = [28] * 13 + [29] * 2
    for i, kind in enumerate(["maximise", "restore", "minimise", "menu", "skin"]):
        for s in range(3):
            frames.append(caption_glyph(kind, s, widths[i * 3 + s]))
    return strip(frames, MAGENTA)


def highlight(w, h, colour, centre_y, spread_y, peak):
    img = Image(w, h)
    def shade(x, y):
        fx = min(1.0, min(x, w - x) / (w * 0.18))
        fy = math.exp(-((y - centre_y) / spread_y) ** 2)
        return (*colour, int(round(peak * fx * fy)))
    img.shape(lambda x, y: True, shade)
    return img


def dialog_button_frame(state):
    img = Image(13, 24)
    fill = {0: (0xFDFDFD, 0xE6E6E6), 1: (0xFFFFFF, 0xDDEBF8), 2: (0xD6D6D6, 0xE8E8E8)}[state]
    img.shape(rounded_box(0.5, 0.5, 12.5, 23.5, 3), vertical(rgb(fill[0]), rgb(fill[1]), 0, 24))
    img.shape(box_outline(0.5, 0.5, 12.5, 23.5, 3, 1.0), rgb(0x3C7FB1 if state == 1 else 0xA8A8A8))
    # Nine-grid split markers in the second row and column.
    for x in (4, 8):
        img.put(x, 1, MAGENTA)
    for y in (6, 17):
        img.put(1, y, MAGENTA)
    return img


def close_effect_line():
    img = Image(481, 7)
    def shade(x, y):
        fx = 1.0 - abs(x - 240.0) / 240.0
        fy = math.exp(-((y - 3.5) / 1.4) ** 2)
        return (235, 235, 235, int(round(255 * fy * (0.35 + 0.65 * fx))))
    img.shape(lambda x, y: True, shade)
    return img


def default_icon(size=16):
    """The window icon: a loudspeaker with two sound waves on a rounded blue tile, drawn on a
    16-unit grid scaled to the size."""
    k = size / 16
    img = Image(size, size)
    img.shape(rounded_box(0, 0, size, size, 3.5 * k), vertical(rgb(0x4A9BEA), rgb(0x1F5FB0), 0, size))
    white = rgb(0xFFFFFF)
    img.shape(polygon([(2.5 * k, 6 * k), (5 * k, 6 * k), (8.5 * k, 3 * k), (8.5 * k, 13 * k), (5 * k, 10 * k),
                       (2.5 * k, 10 * k)]), white)
    for radius in (3.0, 5.5):
        img.shape(lambda x, y, r=radius: abs(math.hypot(x - 8.5 * k, y - 8 * k) - r * k) <= 0.6 * k and x > 9.6 * k,
                  white)
    return img


def message_icon(kind):
    """A 32 x 32 message-dialog icon: a question mark or an "i" on a blue disc, an
    exclamation mark on an amber triangle, a cross on a red disc."""
    img = Image(32, 32)
    white = rgb(0xFFFFFF)
    if kind == "warning":
        corners = [(16, 2.5), (30.5, 28.5), (1.5, 28.5)]
        img.shape(polygon(corners), vertical(rgb(0xFFDD55), rgb(0xF0A010), 2, 29))
        img.shape(stroke(corners + [corners[0]], 1.2), rgb(0xB07A10))
        dark = rgb(0x3A2A08)
        img.shape(stroke([(16, 10.5), (16, 19.5)], 3.2), dark)
        img.shape(disc(16, 24, 1.9), dark)
        return img
    top, bottom = (0xF26A6A, 0xC0181E) if kind == "error" else (0x5AA8F0, 0x1E62B8)
    img.shape(disc(16, 16, 15), vertical(rgb(top), rgb(bottom), 1, 31))
    img.shape(ring(16, 16, 15, 1.0), rgb(bottom))
    if kind == "question":
        hook = [(16 + 4.6 * math.cos(math.radians(a)), 12.2 - 4.6 * math.sin(math.radians(a)))
                for a in range(160, -91, -10)]
        img.shape(stroke(hook + [(16, 20.0)], 3.0), white)
        img.shape(disc(16, 24.6, 1.9), white)
    elif kind == "information":
        img.shape(disc(16, 9.2, 2.2), white)
        img.shape(stroke([(16, 14), (16, 24.5)], 3.4), white)
    else:
        img.shape(stroke([(10.5, 10.5), (21.5, 21.5)], 3.2), white)
        img.shape(stroke([(21.5, 10.5), (10.5, 21.5)], 3.2), white)
    return img


def main():
    os.makedirs(OUT, exist_ok=True)
    arrow_down = Image(7, 5)
    arrow_down.shape(polygon([(0, 0), (7, 0), (3.5, 5)]), rgb(0x404040))
    arrow_right = Image(6, 11)
    arrow_right.shape(polygon([(0, 0), (6, 5.5), (0, 11)]), vertical(rgb(0x5A9BE6), rgb(0x2B6CC4), 0, 11))
    radio_mark = Image(14, 14)
    radio_mark.shape(disc(7, 7, 3.6), vertical(rgb(0x5FC23A), rgb(0x2E8A10), 3, 11))
    chevron = Image(14, 14)
    chevron.shape(stroke([(3, 5), (7, 9), (11, 5)], 2.0), rgb(0x7DB9E8))
    pictures = {
        "arrow_down.png": arrow_down,
        "check_mark.png": tick(13, 12, GREEN_TICK, 2.4, 0x58B82C, 0x2E7D10),
        "arrow_right.png": arrow_right,
        "menu_radio_mark.png": radio_mark,
        "check_box_strip.png": strip([check_box_frame(k) for k in range(1, 7)], MAGENTA),
        "radio_strip.png": strip([radio_frame(k) for k in range(1, 6)], DARK_MAGENTA),
        "menu_check_mark.png": tick(14, 14, [(2.2, 7.2), (5.6, 10.6), (12.0, 3.2)], 2.2, 0x58B82C, 0x2E7D10),
        "chevron_down.png": chevron,
        "tab_close_strip.png": strip([close_glyph(s) for s in range(3)], DARK_MAGENTA),
        "progress_highlight_1.png": highlight(161, 28, (255, 255, 255), 6.0, 6.0, 120),
        "progress_highlight_2.png": highlight(90, 24, (255, 255, 255), 5.0, 5.0, 120),
        "progress_highlight_3.png": highlight(126, 23, (64, 224, 255), 21.0, 4.0, 200),
        "caption_strip_1.png": caption_strip_first_style(),
        "caption_strip_2.png": caption_strip_second_style(),
        "close_effect_line.png": close_effect_line(),
        "dialog_button_strip.png": strip([dialog_button_frame(s) for s in range(3)], DARK_MAGENTA),
        "default_icon.png": default_icon(),
        "default_icon_32.png": default_icon(32),
        "message_icon_strip.png": strip([message_icon(k) for k in ("question", "information", "warning", "error")],
                                        MAGENTA),
    }
    for name, img in pictures.items():
        img.save(os.path.join(OUT, name))
        print(f"{name}: {img.w} x {img.h}")


if __name__ == "__main__":
    main()
