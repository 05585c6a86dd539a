#!/usr/bin/env python3
"""Draws the program's own pictures into assets/app/.

The same visual language throughout: white or grey line icons with round ends, about two
pixels wide at the navigation size, on the dark strip colour RGB(35,40,48), the skin blue
RGB(69,88,242) and the text grey RGB(81,81,81). Shapes come from png_draw (4 x 4
supersampled); strips put their frames side by side with one magenta separator column.

Needs: python3 (standard library only); for the text in the corner ribbons the Debian
packages pango1.0-tools (pango-view) and fonts-wqy-microhei (the WenQuanYi Micro Hei font).

Run: python3 scripts/draw_app_assets.py   (writes assets/app/*)
"""
import math
import os
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import app_page_pictures  # noqa: E402
import app_window_pictures  # noqa: E402
import search_animation  # noqa: E402
from gif_write import gif_bytes  # noqa: E402
from png_draw import (MAGENTA, Image, arc, box_outline, disc, minus, polygon, read_png, rgb, ring,  # noqa: E402
                      rounded_box, stroke, strip, union, vertical)

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "app")

WHITE = rgb(0xFFFFFF)
STRIP_DARK = 0x232830      # the left strip, RGB(35,40,48)
SKIN_BLUE = 0x4558F2       # RGB(69,88,242)
TEXT_GREY = 0x515151       # RGB(81,81,81)
ICON_GREY = 0x8A9099       # idle line icons on white
ORANGE = 0xFF6000
RED_DOT = 0xF04B4B
CJK_FONT = "WenQuanYi Micro Hei"


def lines(img, paths, width, colour):
    for path in paths:
        img.shape(stroke(path, width), colour)


def outline_of_discs(discs, width, extra=None):
    """The outline of a union of discs (and an optional extra filled shape with its own
    shrunk copy): a cloud's rim drawn as one line."""
    outer = union(*[disc(x, y, r) for x, y, r in discs], *(extra[:1] if extra else []))
    inner = union(*[disc(x, y, r - width) for x, y, r in discs], *(extra[1:] if extra else []))
    return minus(outer, inner)


# ---- the program's icon ----------------------------------------------------------------

def app_icon(size):
    """A white loudspeaker with two sound waves on a rounded skin-blue tile, drawn on a
    32-unit grid scaled to the size."""
    k = size / 32.0
    img = Image(size, size)
    img.shape(rounded_box(0.5 * k, 0.5 * k, 31.5 * k, 31.5 * k, 7 * k), vertical(rgb(0x6174FF), rgb(0x3346D9), 0, size))
    img.shape(polygon([(6 * k, 12.5 * k), (10 * k, 12.5 * k), (16 * k, 7 * k), (16 * k, 25 * k), (10 * k, 19.5 * k),
                       (6 * k, 19.5 * k)]), WHITE)
    # Small sizes keep one bolder wave: two would run together.
    waves = ((5.0, 42), (9.5, 46)) if size > 24 else ((7.0, 45),)
    width = 2.2 * k if size > 24 else 3.0 * k
    for radius, sweep in waves:
        img.shape(arc(16.5 * k, 16 * k, radius * k, width, -sweep, sweep), WHITE)
    return img


def ico_bytes(pictures):
    """An .ico file: the 256 picture stored as PNG, the smaller ones as 32-bit DIBs with an
    empty AND mask (the alpha channel carries the shape)."""
    images = []
    for img in pictures:
        if img.w >= 256:
            images.append(img.png_bytes())
            continue
        header = struct.pack("<IiiHHIIiiII", 40, img.w, img.h * 2, 1, 32, 0, 0, 0, 0, 0, 0)
        colour = b"".join(bytes((p[2], p[1], p[0], p[3])) for row in reversed(img.px) for p in row)
        mask_row = ((img.w + 31) // 32) * 4
        images.append(header + colour + bytes(mask_row * img.h))
    out = struct.pack("<HHH", 0, 1, len(pictures))
    offset = 6 + 16 * len(pictures)
    for img, data in zip(pictures, images):
        side = img.w if img.w < 256 else 0
        out += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(images)


# ---- title bar --------------------------------------------------------------------------

def title_item(kind, width, colour):
    img = Image(width, 24)
    cx, cy = width / 2.0, 12.0
    c = rgb(colour)
    if kind == "skin":
        shirt = [(cx - 7, cy - 3), (cx - 3.5, cy - 6.5), (cx - 1.6, cy - 6.5), (cx, cy - 5), (cx + 1.6, cy - 6.5),
                 (cx + 3.5, cy - 6.5), (cx + 7, cy - 3), (cx + 5, cy - 0.5), (cx + 4, cy - 1.5), (cx + 4, cy + 6.5),
                 (cx - 4, cy + 6.5), (cx - 4, cy - 1.5), (cx - 5, cy - 0.5), (cx - 7, cy - 3)]
        img.shape(stroke(shirt, 1.3), c)
        img.shape(disc(cx + 1.6, cy + 1.4, 1.5), rgb(RED_DOT))
    elif kind == "bar":
        img.shape(stroke([(cx, cy - 6), (cx, cy + 6)], 1.0), rgb(0xD5D8DD))
    elif kind == "mini":
        img.shape(stroke([(cx - 5.5, cy + 1), (cx, cy - 5), (cx + 5.5, cy + 1), (cx - 5.5, cy + 1)], 1.3), c)
        img.shape(stroke([(cx - 5.5, cy + 5), (cx + 5.5, cy + 5)], 1.3), c)
    elif kind == "minimise":
        img.shape(stroke([(cx - 5.5, cy + 0.5), (cx + 5.5, cy + 0.5)], 1.4), c)
    else:
        lines(img, [[(cx - 5, cy - 5), (cx + 5, cy + 5)], [(cx + 5, cy - 5), (cx - 5, cy + 5)]], 1.4, c)
    return img


def title_bar_strip():
    items = [("skin", 27), ("bar", 14), ("mini", 23), ("minimise", 24), ("close", 27)]
    frames = [title_item(kind, w, ICON_GREY) for kind, w in items]
    frames += [title_item(kind, w, ORANGE if kind == "close" else SKIN_BLUE) for kind, w in items]
    return strip(frames, MAGENTA)


# ---- left strip -------------------------------------------------------------------------

def star_points(cx, cy, outer, inner, turn=-90):
    return [(cx + (outer if i % 2 == 0 else inner) * math.cos(math.radians(turn + 36 * i)),
             cy + (outer if i % 2 == 0 else inner) * math.sin(math.radians(turn + 36 * i))) for i in range(10)]


def logo_star():
    """A white five-pointed star with rounded points and a smiling face cut out of it."""
    img = Image(30, 30)
    body = polygon(star_points(15, 16, 13.2, 6.4))
    rounded = lambda x, y: body(x, y) and math.hypot(x - 15, y - 16) <= 12.4
    face = union(disc(12.0, 14.6, 1.25), disc(18.0, 14.6, 1.25), arc(15, 15.6, 4.2, 1.4, -150, -30))
    img.shape(minus(rounded, face), WHITE)
    return img


def briefcase(alpha):
    img = Image(20, 20)
    c = rgb(0xFFFFFF, alpha)
    img.shape(box_outline(2, 6, 18, 17, 2, 1.5), c)
    img.shape(box_outline(7, 2.8, 13, 7, 1.2, 1.4), c)
    img.shape(stroke([(2.5, 11), (17.5, 11)], 1.3), c)
    img.shape(rounded_box(8.6, 9.6, 11.4, 12.6, 0.6), c)
    return img


# The navigation icons are a light grey-white: the skin pass's tint adds the skin colour in
# proportion to each pixel's opacity, which lifts them to pure white on hover.
NAV_WHITE = rgb(0xC6CCD6)


def nav_icon(kind):
    """A 72 x 50 navigation button face: a white line icon of about 26 x 26 in its middle."""
    img = Image(72, 50)
    w = 2.0
    cx, cy = 36.0, 25.0
    if kind == "home":
        lines(img, [[(cx - 13, cy - 0.5), (cx, cy - 12), (cx + 13, cy - 0.5)],
                    [(cx - 9, cy - 3.5), (cx - 9, cy + 11), (cx + 9, cy + 11), (cx + 9, cy - 3.5)],
                    [(cx - 3, cy + 11), (cx - 3, cy + 4), (cx + 3, cy + 4), (cx + 3, cy + 11)]], w, NAV_WHITE)
    elif kind == "local":
        x0, y0, x1, y1 = cx - 10, cy - 12.5, cx + 10, cy + 12.5
        lines(img, [[(x1 - 6, y0), (x0 + 1.5, y0), (x0, y0 + 1.5), (x0, y1 - 1.5), (x0 + 1.5, y1), (x1 - 1.5, y1),
                     (x1, y1 - 1.5), (x1, y0 + 6), (x1 - 6, y0), (x1 - 6, y0 + 6), (x1, y0 + 6)]], w, NAV_WHITE)
        img.shape(disc(cx - 2.6, cy + 6.2, 2.6), NAV_WHITE)
        lines(img, [[(cx - 0.1, cy + 6), (cx - 0.1, cy - 5), (cx + 4.5, cy - 3.2)]], 1.8, NAV_WHITE)
    elif kind == "online":
        rim = outline_of_discs([(cx - 7, cy - 1, 6.5), (cx + 1, cy - 5, 8.5), (cx + 8.5, cy + 0.5, 5.5)], w,
                               (lambda x, y: cx - 13.5 <= x <= cx + 14 and cy - 1 <= y <= cy + 6,
                                lambda x, y: cx - 11.5 <= x <= cx + 12 and cy - 1 <= y <= cy + 6 - w))
        img.shape(minus(rim, lambda x, y: (cx - 6.5 <= x <= cx - 1.5 or cx + 1.5 <= x <= cx + 6.5) and y > cy + 2),
                  NAV_WHITE)
        lines(img, [[(cx - 4, cy + 12.5), (cx - 4, cy + 1)], [(cx - 7, cy + 4), (cx - 4, cy + 1), (cx - 1, cy + 4)],
                    [(cx + 4, cy + 1), (cx + 4, cy + 12.5)], [(cx + 1, cy + 9.5), (cx + 4, cy + 12.5),
                                                            (cx + 7, cy + 9.5)]], w, NAV_WHITE)
    elif kind == "settings":
        rim = []
        for i in range(8):
            for radius, turn in ((9.0, -15.5), (12.6, -8.5), (12.6, 8.5), (9.0, 15.5)):
                a = math.radians(i * 45 + turn)
                rim.append((cx + radius * math.cos(a), cy + radius * math.sin(a)))
        img.shape(stroke(rim + rim[:1], w), NAV_WHITE)
        img.shape(ring(cx, cy, 4.6, w), NAV_WHITE)
    else:
        img.shape(ring(cx, cy, 12.5, w), NAV_WHITE)
        img.shape(stroke([(cx, cy - 6.5), (cx, cy + 2.5)], 2.4), NAV_WHITE)
        img.shape(disc(cx, cy + 6.8, 1.5), NAV_WHITE)
    return img


# ---- top bar and footer -----------------------------------------------------------------

def search_box_skin():
    img = Image(154, 34)
    img.shape(rounded_box(1, 1, 153, 33, 4), WHITE)
    img.shape(box_outline(1, 1, 153, 33, 4, 1.0), rgb(0xC4C4C4))
    return img


def search_button(alpha):
    img = Image(43, 34)
    img.shape(rounded_box(0, 0, 43, 34, 4), rgb(STRIP_DARK, alpha))
    return img


def footer_mark():
    img = Image(20, 20)
    dark = rgb(STRIP_DARK)
    img.shape(ring(10, 10, 8.6, 1.5), dark)
    img.shape(arc(10, 10, 4.0, 1.5, 45, 315), dark)
    return img


def feedback_globe():
    img = Image(20, 20)
    img.shape(ring(10, 10, 8.4, 1.4), WHITE)
    img.shape(lambda x, y: abs(math.hypot((x - 10) / 3.6, (y - 10) / 7.7) - 1) * 3.6 <= 0.65, WHITE)
    for y0, half in ((10, 8.0), (6.2, 6.6), (13.8, 6.6)):
        img.shape(stroke([(10 - half, y0), (10 + half, y0)], 1.2), WHITE)
    return img


def status_hint():
    img = Image(16, 16)
    img.shape(rounded_box(0.5, 0.5, 15.5, 15.5, 3), rgb(STRIP_DARK))
    hook = [(8 + 2.8 * math.cos(math.radians(a)), 6.2 - 2.8 * math.sin(math.radians(a))) for a in range(160, -91, -15)]
    img.shape(stroke(hook + [(8, 10.0)], 1.6), WHITE)
    img.shape(disc(8, 12.6, 1.05), WHITE)
    return img


# ---- corner ribbons with text -----------------------------------------------------------

def text_picture(text, size_px, colour="#ffffff", rotate=0, bold=False):
    """Renders text with pango-view (WenQuanYi Micro Hei) into an Image, transparent ground."""
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "text.png")
        font = f"{CJK_FONT}{' Bold' if bold else ''} {size_px}px"
        subprocess.run(["pango-view", "-q", "--pixels", f"--font={font}", "--background=transparent",
                        f"--foreground={colour}", "--margin=0", "--hinting=none", "--antialias=gray",
                        f"--rotate={rotate}", f"--text={text}", "-o", path], check=True)
        return read_png(path)


def ribbon(colour, text):
    """A 70 x 70 corner ribbon: the triangle below the rising diagonal, its lower right corner
    rounded like the frame it sits in, its diagonal edge softened to alpha 153, with the
    words in white along the diagonal."""
    img = Image(70, 70)
    inner = lambda x, y: x + y >= 71.5 and rounded_box(0, 0, 70, 70, 5)(x, y)
    edge = lambda x, y: 70 <= x + y < 71.5 and rounded_box(0, 0, 70, 70, 5)(x, y)
    img.shape(edge, rgb(colour, 153))
    img.shape(inner, rgb(colour))
    words = text_picture(text, 12, rotate=45, bold=True)
    # The middle of the words on the line x + y = 94, half-way along the triangle's chord.
    img.paste(words, int(round(47 - words.w / 2.0)), int(round(47 - words.h / 2.0)))
    return img


FIRST_BATCH = {
    "title_bar_strip.png": title_bar_strip,
    "logo_star.png": logo_star,
    "links_briefcase_dim.png": lambda: briefcase(150),
    "links_briefcase.png": lambda: briefcase(255),
    "search_box_skin.png": search_box_skin,
    "search_button.png": lambda: search_button(255),
    "search_button_hover.png": lambda: search_button(204),
    "ribbon_random.png": lambda: ribbon(ORANGE, "随机音效"),
    "ribbon_recommended.png": lambda: ribbon(0x1DB954, "推荐音效"),
    "ribbon_popular.png": lambda: ribbon(0x12B4D8, "热门音效"),
    "footer_mark.png": footer_mark,
    "feedback_globe.png": feedback_globe,
    "nav_home.png": lambda: nav_icon("home"),
    "nav_local.png": lambda: nav_icon("local"),
    "nav_online.png": lambda: nav_icon("online"),
    "nav_settings.png": lambda: nav_icon("settings"),
    "nav_about.png": lambda: nav_icon("about"),
    "status_hint.png": status_hint,
    "app_icon_32.png": lambda: app_icon(32),
}


def write(name, data):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)


def main(names=None):
    """Draws every picture, or only the named files."""
    os.makedirs(OUT, exist_ok=True)
    wanted = lambda name: not names or name in names
    pictures = dict(FIRST_BATCH)
    pictures.update(app_page_pictures.PICTURES)
    pictures.update(app_window_pictures.PICTURES)
    for name, draw in pictures.items():
        if wanted(name):
            img = draw()
            img.save(os.path.join(OUT, name))
            print(f"{name}: {img.w} x {img.h}")
    if wanted("app_icon.ico"):
        write("app_icon.ico", ico_bytes([app_icon(s) for s in (256, 64, 48, 32, 24, 16)]))
        print("app_icon.ico: 256 (PNG), 64, 48, 32, 24, 16")
    if wanted("page_number.gif"):
        palette = [(255, 255, 255), (0xD4, 0xD7, 0xDC)]
        write("page_number.gif", gif_bytes(28, 28, palette, [(0, 0, 28, 28, app_page_pictures.page_number_indexes())]))
        print("page_number.gif: 28 x 28")
    if wanted("search_animation.gif"):
        colours, frames = search_animation.gif_frames(text_picture("正在搜索音效", 14, "#515151"))
        write("search_animation.gif", gif_bytes(search_animation.W, search_animation.H, colours, frames,
                                                delay_cs=4, loop=True))
        print(f"search_animation.gif: {search_animation.W} x {search_animation.H}, {len(frames)} frames")


if __name__ == "__main__":
    main(set(sys.argv[1:]))
