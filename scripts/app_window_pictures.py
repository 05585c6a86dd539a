"""The pictures of the program's smaller windows: the input box's close cross, the mini
window (logo, slots, return button), the about page's emblem and the links window (callout
panel and program icons), in the visual language of draw_app_assets.py.

The mini window's highlights are sources of the skin-colour tint (the skin colour is added
to each channel in proportion to the pixel's opacity): their blocks are opaque black, which
the tint turns into the skin colour, and their glyphs white, which it keeps.
"""
import math

from png_draw import (Image, arc, box_outline, disc, minus, polygon, rgb, ring, rounded_box, stroke, union,
                      vertical)

WHITE = rgb(0xFFFFFF)
STRIP_DARK = 0x232830
SKIN_TOP, SKIN_BOTTOM = 0x6174FF, 0x3346D9


def close_cross(colour):
    """26 x 26: a 12 x 12 cross in the middle, transparent around it."""
    img = Image(26, 26)
    img.shape(stroke([(7.5, 7.5), (18.5, 18.5)], 1.8), colour)
    img.shape(stroke([(18.5, 7.5), (7.5, 18.5)], 1.8), colour)
    return img


def star_points(cx, cy, outer, inner):
    return [(cx + (outer if i % 2 == 0 else inner) * math.cos(math.radians(-90 + 36 * i)),
             cy + (outer if i % 2 == 0 else inner) * math.sin(math.radians(-90 + 36 * i))) for i in range(10)]


def smiling_star(cx, cy, size):
    """A five-pointed star with rounded points and the holes of a smiling face."""
    body = polygon(star_points(cx, cy, size, size * 0.49))
    rounded = lambda x, y: body(x, y) and math.hypot(x - cx, y - cy) <= size * 0.94
    k = size / 13.2
    face = union(disc(cx - 3 * k, cy - 1.4 * k, 1.25 * k), disc(cx + 3 * k, cy - 1.4 * k, 1.25 * k),
                 arc(cx, cy - 0.4 * k, 4.2 * k, 1.4 * k, -150, -30))
    return minus(rounded, face)


def mini_logo():
    """70 x 70 (its lowest 7 rows lie outside the window): a skin-blue disc with a white rim
    and the white smiling star."""
    img = Image(70, 70)
    img.shape(disc(35, 33, 29.5), WHITE)
    img.shape(disc(35, 33, 27), vertical(rgb(SKIN_TOP), rgb(SKIN_BOTTOM), 6, 60))
    img.shape(smiling_star(35, 34.5, 17), WHITE)
    return img


def mini_category_icon():
    """16 x 16: a small grey tag with a white hole (the skin colour does not tint it)."""
    img = Image(16, 16)
    tag = polygon([(1.5, 3.5), (10.5, 3.5), (14.5, 8), (10.5, 12.5), (1.5, 12.5)])
    img.shape(minus(tag, disc(10.8, 8, 1.3)), vertical(rgb(0xB4BAC2), rgb(0x8A9099), 3, 13))
    return img


def mini_slot():
    """45 x 75: the idle slot: a faint lighter panel over the dark bar. The slot's face is
    40 x 45 and always shows the picture shrunk to it, so the panel is drawn in the face's
    pixels and stretched to the picture: shown, its corners are round."""
    img = Image(45, 75)
    sx, sy = 45 / 40, 75 / 45

    def on_face(inside):
        return lambda x, y: inside(x / sx, y / sy)

    img.shape(on_face(rounded_box(0.5, 0.5, 39.5, 44.5, 4)), rgb(0xFFFFFF, 14))
    return img


def mini_slot_note():
    """10 x 12: the small note every slot shows above its caption, in every state; the face
    draws it at its own size at the top, the caption in the room below."""
    img = Image(10, 12)
    img.shape(disc(3.2, 9.2, 2.3), rgb(0xFFFFFF, 90))
    img.shape(stroke([(4.9, 9.2), (4.9, 1.2), (8.6, 2.9)], 1.3), rgb(0xFFFFFF, 90))
    return img


def mini_slot_highlight():
    """40 x 45: an opaque black rounded block; tinted, the skin-coloured lit slot."""
    img = Image(40, 45)
    img.shape(rounded_box(1, 1, 39, 44, 4), rgb(0x000000))
    return img


def return_arrow(img, colour):
    cx, cy = 20.0, 22.5
    img.shape(stroke([(cx + 7, cy + 7), (cx + 7, cy - 1), (cx - 6, cy - 1)], 1.8), colour)
    img.shape(stroke([(cx - 2.2, cy - 5), (cx - 6.2, cy - 1), (cx - 2.2, cy + 3)], 1.8), colour)


def mini_return(highlight):
    """40 x 45: a white return arrow on an opaque block that fills the picture: the dark
    bar's own colour, so that the button ends the bar; the highlight's block is black, which
    the tint turns into the skin colour. The whole face takes its presses, and a desktop
    without a compositor shows a window's clear pixels that take presses as black, so the
    face has none."""
    img = Image(40, 45)
    img.shape(lambda x, y: True, rgb(0x000000) if highlight else rgb(STRIP_DARK))
    return_arrow(img, WHITE)
    return img


def about_emblem():
    """90 x 90: a dark smiling star figure with a soft shadow under it."""
    img = Image(90, 90)
    img.shape(lambda x, y: ((x - 45) / 28) ** 2 + ((y - 82) / 4.5) ** 2 <= 1,
              lambda x, y: (0, 0, 0, int(70 * max(0.0, 1 - ((x - 45) / 28) ** 2 - ((y - 82) / 4.5) ** 2))))
    img.shape(smiling_star(45, 46, 40), vertical(rgb(0x3A4150), rgb(STRIP_DARK), 6, 80))
    img.shape(disc(30, 48.5, 2.6), rgb(0x4558F2, 150))
    img.shape(disc(60, 48.5, 2.6), rgb(0x4558F2, 150))
    return img


# ---- links window -----------------------------------------------------------------------

PANEL = (6, 4, 330, 202)
POINTER = [(30, 201), (40, 214), (52, 201)]


def links_callout():
    """336 x 220: a white rounded panel with a light rim and a soft shadow, its pointer at
    the bottom near the left corner, transparent around the shape."""
    img = Image(336, 220)
    x0, y0, x1, y1 = PANEL

    cx, cy, hw, hh, r = (x0 + x1) / 2, (y0 + y1) / 2 + 1.5, (x1 - x0) / 2, (y1 - y0) / 2, 8

    def shadow(x, y):
        # Distance outside the panel's rounded rectangle, moved 1.5 px down.
        d = math.hypot(max(abs(x - cx) - hw + r, 0), max(abs(y - cy) - hh + r, 0)) - r
        return (0, 0, 0, int(40 * math.exp(-(max(d, 0) / 3.6) ** 2)))
    img.shape(lambda x, y: True, shadow, (0, 0, 336, 214))
    panel = union(rounded_box(x0, y0, x1, y1, 8), polygon(POINTER))
    img.shape(panel, rgb(0xD3D7DE))
    inner = union(rounded_box(x0 + 1, y0 + 1, x1 - 1, y1 - 1, 7),
                  polygon([(POINTER[0][0] + 1.5, y1 - 1.5), (POINTER[1][0], POINTER[1][1] - 1.8),
                           (POINTER[2][0] - 1.5, y1 - 1.5)]))
    img.shape(inner, WHITE)
    return img


def app_tile(top, bottom):
    img = Image(60, 60)
    img.shape(rounded_box(4, 4, 56, 56, 12), vertical(rgb(top), rgb(bottom), 4, 56))
    return img


def links_icon(kind):
    """60 x 60: a rounded colour tile with a white glyph: the maker's other programs and the
    globe with an arrow of "更多软件.."."""
    colours = {"video": (0xFF7A59, 0xE8453C), "voice": (0x4ADE80, 0x16A34A), "music": (0xA78BFA, 0x7C3AED),
               "record": (0xFB7185, 0xE11D48), "photo": (0x38BDF8, 0x0284C7), "text": (0xFBBF24, 0xD97706),
               "chat": (0x2DD4BF, 0x0D9488), "more": (SKIN_TOP, SKIN_BOTTOM)}
    img = app_tile(*colours[kind])
    w = 3.0
    if kind == "video":
        img.shape(box_outline(15, 19, 45, 41, 4, w), WHITE)
        img.shape(polygon([(26, 24.5), (35.5, 30), (26, 35.5)]), WHITE)
    elif kind == "voice":
        img.shape(rounded_box(25, 14, 35, 33, 5), WHITE)
        img.shape(arc(30, 27, 10, w, 180, 360), WHITE)
        img.shape(stroke([(30, 37), (30, 44)], w), WHITE)
        img.shape(stroke([(24, 45), (36, 45)], w), WHITE)
    elif kind == "music":
        img.shape(disc(23, 39, 4.5), WHITE)
        img.shape(disc(38, 36, 4.5), WHITE)
        img.shape(stroke([(26.8, 39), (26.8, 20), (41.8, 16.5), (41.8, 36)], w), WHITE)
    elif kind == "record":
        img.shape(ring(30, 30, 14, w), WHITE)
        img.shape(disc(30, 30, 6.5), WHITE)
    elif kind == "photo":
        img.shape(box_outline(15, 17, 45, 43, 4, w), WHITE)
        img.shape(polygon([(18, 40), (27, 28), (33, 35), (37, 31), (42, 40)]), WHITE)
        img.shape(disc(37, 24, 2.8), WHITE)
    elif kind == "text":
        img.shape(stroke([(20, 18), (40, 18)], w), WHITE)
        img.shape(stroke([(30, 18), (30, 43)], w), WHITE)
        img.shape(stroke([(24, 43), (36, 43)], w), WHITE)
    elif kind == "chat":
        img.shape(union(rounded_box(14, 16, 46, 38, 8), polygon([(20, 36), (18, 46), (29, 37)])), WHITE)
        for x in (22, 30, 38):
            img.shape(disc(x, 27, 2.2), rgb(0x0D9488))
    else:
        img.shape(ring(28, 30, 12.5, 2.6), WHITE)
        img.shape(lambda x, y: abs(math.hypot((x - 28) / 5.5, (y - 30) / 12.5) - 1) * 5.5 <= 1.2, WHITE)
        img.shape(stroke([(15.5, 30), (40.5, 30)], 2.2), WHITE)
        img.shape(disc(42, 41, 8), rgb(SKIN_BOTTOM))
        img.shape(stroke([(38.5, 44.5), (45.5, 37.5)], 2.4), WHITE)
        img.shape(stroke([(40.5, 37.5), (45.5, 37.5), (45.5, 42.5)], 2.4), WHITE)
    return img


def home_banner():
    """600 x 185: the home page's top band where no web page shows: a diagonal skin-blue
    gradient, soft light circles, and translucent sound-wave bars on the right; the left
    stays calm for the two white counter lines written over it."""
    img = Image(600, 185)
    top, bottom = rgb(SKIN_TOP), rgb(SKIN_BOTTOM)

    def shade(x, y):
        t = min(1.0, max(0.0, (x / 600 + y / 185) / 2))
        return tuple(int(round(a + (b - a) * t)) for a, b in zip(top, bottom))
    img.shape(lambda x, y: True, shade)
    for cx, cy, r, alpha in ((520, 20, 70, 18), (585, 160, 55, 14), (430, 175, 40, 12), (40, 170, 30, 10)):
        img.shape(disc(cx, cy, r), rgb(0xFFFFFF, alpha), (cx - r - 1, cy - r - 1, cx + r + 1, cy + r + 1))
    for i in range(17):
        x = 418 + i * 10
        half = 8 + 46 * math.exp(-((i - 8) / 4.2) ** 2) * (0.6 + 0.4 * abs(math.sin(i * 1.7)))
        img.shape(rounded_box(x, 92 - half, x + 5, 92 + half, 2.5), rgb(0xFFFFFF, 70),
                  (x - 1, 92 - half - 1, x + 6, 92 + half + 1))
    return img


LINKS_KINDS = ["video", "voice", "music", "record", "photo", "text", "chat"]

PICTURES = {
    "input_close.png": lambda: close_cross(WHITE),
    "input_close_hot.png": lambda: close_cross(rgb(0x3A3F47)),
    "mini_logo.png": mini_logo,
    "mini_category_icon.png": mini_category_icon,
    "mini_slot.png": mini_slot,
    "mini_slot_note.png": mini_slot_note,
    "mini_slot_highlight.png": mini_slot_highlight,
    "mini_return.png": lambda: mini_return(False),
    "mini_return_highlight.png": lambda: mini_return(True),
    "about_emblem.png": about_emblem,
    "home_banner.png": home_banner,
    "links_callout.png": links_callout,
    "links_more.png": lambda: links_icon("more"),
}
PICTURES.update({f"links_app_{n}.png": (lambda kind=kind: links_icon(kind)) for n, kind in enumerate(LINKS_KINDS, 1)})
