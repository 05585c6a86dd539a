"""The pictures of the online and local sound pages and the popup menus' icon strips, in the
visual language of draw_app_assets.py.

Several are sources of the skin-colour pass, which tints a copy by adding the skin colour
to each channel in proportion to the pixel's opacity: white stays white, opaque black
becomes the skin colour. Those pictures draw what should take the skin colour in the dark
strip colour or black, and keep their light parts light.
"""
import math

from png_draw import (MAGENTA, Image, arc, box_outline, disc, minus, polygon, rgb, ring, rounded_box, stroke, strip,
                      union, vertical)

WHITE = rgb(0xFFFFFF)
STRIP_DARK = 0x232830
TEXT_GREY = 0x515151
ICON_GREY = 0x8A9099
# The accents of pictures the skin colour does not tint: greys that suit every skin.
ACCENT_TOP, ACCENT_BOTTOM = 0x8A9099, 0x5F6670
ACCENT = 0x6B7280
MENU_GREY = 0x6E737B
RED = 0xE5484D
GREEN = 0x1DB954


# ---- online page ------------------------------------------------------------------------

def pager_button():
    """66 x 28: a nearly white rounded face with a light border of translucent black, so the
    skin-tinted copy keeps a faint skin-coloured rim."""
    img = Image(66, 28)
    img.shape(rounded_box(0.5, 0.5, 65.5, 27.5, 4), rgb(0xF7F8FA))
    img.shape(box_outline(0.5, 0.5, 65.5, 27.5, 4, 1.0), (0, 0, 0, 60))
    return img


def page_number_indexes():
    """28 x 28 in two colours (0 white, 1 light grey): a square face with a one-pixel rim
    whose corners are cut by a 3-pixel radius."""
    inside = box_outline(0.5, 0.5, 27.5, 27.5, 3.5, 1.0)
    rows = []
    for y in range(28):
        for x in range(28):
            hits = sum(1 for i in range(4) for j in range(4) if inside(x + (i + 0.5) / 4, y + (j + 0.5) / 4))
            rows.append(1 if hits >= 6 else 0)
    return rows


def result_icon():
    img = Image(18, 18)
    img.shape(disc(9, 9, 8.5), vertical(rgb(ACCENT_TOP), rgb(ACCENT_BOTTOM), 0, 18))
    img.shape(disc(7.2, 12.0, 2.0), WHITE)
    img.shape(stroke([(9.0, 12.0), (9.0, 4.6), (12.6, 6.0)], 1.4), WHITE)
    return img


def cell_glyph(img, kind, colour, k=1.0):
    """The glyph of a result row's cell button, centred on (16, 16) of a 32 x 32 face."""
    if kind == "play":
        img.shape(polygon([(13 * k + 16 * (1 - k), 10.5), (22.5, 16), (13 * k + 16 * (1 - k), 21.5)]), colour)
    elif kind == "edit":
        img.shape(polygon([(10.5, 21.5), (11.2, 18.2), (19.2, 10.2), (21.8, 12.8), (13.8, 20.8)]), colour)
        img.shape(stroke([(10.5, 22.8), (21.5, 22.8)], 1.2), colour)
    else:
        heart = union(disc(13.3, 13.6, 3.3), disc(18.7, 13.6, 3.3),
                      polygon([(10.2, 14.6), (21.8, 14.6), (16, 21.8)]))
        img.shape(heart, colour)


def cell_button(kind, hot):
    """32 x 32: grey ring with a grey glyph (idle) or a dark grey rounded square with a white one."""
    img = Image(32, 32)
    if hot:
        img.shape(rounded_box(2, 2, 30, 30, 6), vertical(rgb(ACCENT_TOP), rgb(ACCENT_BOTTOM), 2, 30))
        cell_glyph(img, kind, WHITE)
    else:
        img.shape(disc(16, 16, 14), rgb(0xFFFFFF))
        img.shape(ring(16, 16, 14, 1.6), rgb(0xA9AEB6))
        cell_glyph(img, kind, rgb(ICON_GREY))
    return img


def stop_button():
    """32 x 32: the "播放" button of the row that plays: a red octagon with a white square."""
    img = Image(32, 32)
    corners = [(16 + 14 * math.cos(math.radians(22.5 + 45 * k)), 16 + 14 * math.sin(math.radians(22.5 + 45 * k)))
               for k in range(8)]
    img.shape(polygon(corners), rgb(RED))
    img.shape(rounded_box(11.5, 11.5, 20.5, 20.5, 1), WHITE)
    return img


# ---- local page -------------------------------------------------------------------------

def fold_handle():
    """13 x 141: a dark tab, rounded on its right, with a white chevron pointing right."""
    img = Image(13, 141)
    img.shape(rounded_box(-6, 0, 13, 141, 6), rgb(STRIP_DARK))
    img.shape(stroke([(4.6, 64.5), (8.4, 70.5), (4.6, 76.5)], 1.6), WHITE)
    return img


def speaker(img, colour):
    img.shape(polygon([(1, 5), (4, 5), (8, 1.6), (8, 12.4), (4, 9), (1, 9)]), colour)
    img.shape(arc(8.2, 7, 3.6, 1.3, -40, 55), colour)


def volume_icon(on):
    """19 x 19: a grey loudspeaker with a round badge at its lower right, green with a dot
    when sound is on, red with a cross when it is off."""
    img = Image(19, 19)
    speaker(img, rgb(TEXT_GREY))
    img.shape(disc(14.2, 14.2, 4.8), WHITE)
    img.shape(disc(14.2, 14.2, 4.1), rgb(GREEN if on else RED))
    if on:
        img.shape(disc(14.2, 14.2, 1.5), WHITE)
    else:
        img.shape(stroke([(12.6, 12.6), (15.8, 15.8)], 1.2), WHITE)
        img.shape(stroke([(15.8, 12.6), (12.6, 15.8)], 1.2), WHITE)
    return img


def slider_track():
    """160 x 22: a 4-pixel rounded bar across the middle in the dark strip colour; its tinted
    copy is the skin-blue filled part."""
    img = Image(160, 22)
    img.shape(rounded_box(1, 9, 159, 13, 2), rgb(STRIP_DARK))
    return img


def slider_thumb():
    img = Image(20, 20)
    img.shape(disc(10, 10.6, 8.2), (0, 0, 0, 40))
    img.shape(disc(10, 10, 7.6), vertical(rgb(0xFFFFFF), rgb(0xF1F2F5), 2, 18))
    img.shape(ring(10, 10, 7.6, 1.0), rgb(0xB9BEC6))
    img.shape(disc(10, 10, 3.0), rgb(ACCENT))
    return img


# The list draws a tile's picture at (15, 2) of its 123 x 38 cell, 135 wide scaled to 125,
# and clips it to the cell; it centres the caption on row 14 of the cell. The frame spans
# the 117 columns that show and 28 rows, so that its middle meets the caption's.
TILE_FRAME = (0.5, 0.5, 116.5, 27.5)


def sound_tile(kind):
    """135 x 40: the sound board's tile: idle (light frame, grey play ring), hovered (dark
    grey frame, filled play button) or playing (red frame, stop button)."""
    img = Image(135, 40)
    fill, rim = {"idle": (0xF5F6F8, 0xDDE0E5), "hot": (0xF0F1F3, ACCENT), "playing": (0xFFF2F2, RED)}[kind]
    img.shape(rounded_box(*TILE_FRAME, 5), rgb(fill))
    img.shape(box_outline(*TILE_FRAME, 5, 1.2 if kind != "idle" else 1.0), rgb(rim))
    cx, cy, r = 11.0, 14, 6.2
    if kind == "idle":
        img.shape(ring(cx, cy, r, 1.3), rgb(ACCENT))
        img.shape(polygon([(cx - 1.9, cy - 3.1), (cx + 3.3, cy), (cx - 1.9, cy + 3.1)]), rgb(ACCENT))
    elif kind == "hot":
        img.shape(disc(cx, cy, r), rgb(ACCENT))
        img.shape(polygon([(cx - 1.9, cy - 3.1), (cx + 3.3, cy), (cx - 1.9, cy + 3.1)]), WHITE)
    else:
        img.shape(disc(cx, cy, r), rgb(RED))
        img.shape(rounded_box(cx - 2.5, cy - 2.5, cx + 2.5, cy + 2.5, 0.7), WHITE)
    return img


def tag_shape(x0, y0, x1, y1, notch):
    mid = (y0 + y1) / 2
    return polygon([(x0, y0), (x1 - notch, y0), (x1, mid), (x1 - notch, y1), (x0, y1)])


def category_icon():
    """30 x 24: a grey tag pointing right with a white hole."""
    img = Image(30, 24)
    body = minus(tag_shape(5, 5, 25, 19, 6), disc(20.2, 12, 1.8))
    rounded = lambda x, y: body(x, y) and rounded_box(5, 5, 26, 19, 2.5)(x, y)
    img.shape(rounded, vertical(rgb(ACCENT_TOP), rgb(ACCENT_BOTTOM), 5, 19))
    return img


def hotkey_mark():
    """20 x 20: a black lightning bolt on a transparent ground; the skin pass tints it. The
    list puts the mark at (102, 17) of a tile's cell, so the bolt keeps to the mark's upper
    rows to stay inside the tile's frame."""
    img = Image(20, 20)
    img.shape(polygon([(11.5, 0.5), (5.0, 6.6), (8.9, 6.6), (7.4, 11.5), (14.0, 5.0), (10.1, 5.0)]),
              rgb(0x000000))
    return img


def output_device_icon():
    """19 x 19: grey headphones."""
    img = Image(19, 19)
    grey = rgb(TEXT_GREY)
    img.shape(arc(9.5, 10, 6.8, 1.5, 0, 180), grey)
    img.shape(stroke([(2.7, 10), (2.7, 13)], 1.5), grey)
    img.shape(stroke([(16.3, 10), (16.3, 13)], 1.5), grey)
    img.shape(rounded_box(2.2, 10.5, 5.8, 16.5, 1.3), grey)
    img.shape(rounded_box(13.2, 10.5, 16.8, 16.5, 1.3), grey)
    return img


# ---- popup menu icon strips -------------------------------------------------------------

def widths_for(total, count):
    """Frame widths that fill a strip of `total` pixels with `count` frames and separators,
    the wider frames first."""
    room = total - (count - 1)
    base, extra = divmod(room, count)
    return [base + (1 if i < extra else 0) for i in range(count)]


def menu_glyph(img, kind, c, w=1.4):
    """A 20-pixel-high grey line icon centred in its frame."""
    cx, cy = img.w / 2.0, 10.0
    if kind == "crossed_circle":
        img.shape(ring(cx, cy, 6.5, w), c)
        img.shape(stroke([(cx - 4.5, cy + 4.5), (cx + 4.5, cy - 4.5)], w), c)
    elif kind == "ring_buoy":
        img.shape(ring(cx, cy, 6.8, w), c)
        img.shape(ring(cx, cy, 3.0, w), c)
        for a in (45, 135, 225, 315):
            ca, sa = math.cos(math.radians(a)), math.sin(math.radians(a))
            img.shape(stroke([(cx + 3 * ca, cy + 3 * sa), (cx + 6.8 * ca, cy + 6.8 * sa)], 2.0), c)
    elif kind == "heart":
        lobe = [(cx - 3.2 + 3.2 * math.cos(math.radians(a)), cy - 3.2 - 3.2 * math.sin(math.radians(a)))
                for a in range(0, 200, 20)]
        top = [(cx, cy - 2.5)] + lobe
        left = top + [(cx - 6.2, cy - 1.5), (cx, cy + 6.5)]
        img.shape(stroke(left, w), c)
        img.shape(stroke([(p[0] * -1 + 2 * cx, p[1]) for p in left], w), c)
    elif kind == "tag":
        img.shape(stroke([(cx - 6.5, cy - 6), (cx + 1, cy - 6), (cx + 7, cy), (cx + 1, cy + 6), (cx - 6.5, cy + 6),
                          (cx - 6.5, cy - 6)], w), c)
        img.shape(disc(cx - 2.8, cy, 1.3), c)
    elif kind == "checker":
        img.shape(box_outline(cx - 6.5, cy - 6.5, cx + 6.5, cy + 6.5, 1.5, w), c)
        img.shape(lambda x, y: (x < cx) != (y < cy) and abs(x - cx) < 4.5 and abs(y - cy) < 4.5, c)
    elif kind in ("arrow_out", "box_out"):
        img.shape(stroke([(cx + 1, cy - 6.5), (cx - 6.5, cy - 6.5), (cx - 6.5, cy + 6.5), (cx + 6.5, cy + 6.5),
                          (cx + 6.5, cy - 1)], w), c)
        img.shape(stroke([(cx - 1, cy + 1), (cx + 6.8, cy - 6.8)], w), c)
        img.shape(stroke([(cx + 2.2, cy - 6.8), (cx + 6.8, cy - 6.8), (cx + 6.8, cy - 2.2)], w), c)
    elif kind == "crossed_square":
        img.shape(box_outline(cx - 7, cy - 7, cx + 7, cy + 7, 1.5, w), c)
        img.shape(ring(cx, cy, 3.8, w), c)
        img.shape(stroke([(cx - 2.6, cy + 2.6), (cx + 2.6, cy - 2.6)], w), c)
    elif kind == "folder":
        img.shape(stroke([(cx - 7, cy + 6), (cx - 7, cy - 6), (cx - 2, cy - 6), (cx, cy - 4), (cx + 7, cy - 4),
                          (cx + 7, cy + 6), (cx - 7, cy + 6)], w), c)
        img.shape(stroke([(cx - 7, cy - 1), (cx + 7, cy - 1)], w), c)
    elif kind == "bin":
        img.shape(stroke([(cx - 7, cy - 4.5), (cx + 7, cy - 4.5)], w), c)
        img.shape(stroke([(cx - 2.5, cy - 4.5), (cx - 2.5, cy - 7), (cx + 2.5, cy - 7), (cx + 2.5, cy - 4.5)], w), c)
        img.shape(stroke([(cx - 5.5, cy - 4.5), (cx - 4.5, cy + 7), (cx + 4.5, cy + 7), (cx + 5.5, cy - 4.5)], w), c)
        img.shape(stroke([(cx - 1.5, cy - 1.5), (cx - 1.5, cy + 4)], w * 0.9), c)
        img.shape(stroke([(cx + 1.5, cy - 1.5), (cx + 1.5, cy + 4)], w * 0.9), c)
    elif kind == "arrow_in":
        img.shape(stroke([(cx - 3, cy - 6.5), (cx - 6.5, cy - 6.5), (cx - 6.5, cy + 6.5), (cx + 6.5, cy + 6.5),
                          (cx + 6.5, cy - 6.5), (cx + 3, cy - 6.5)], w), c)
        img.shape(stroke([(cx, cy - 8), (cx, cy + 2.5)], w), c)
        img.shape(stroke([(cx - 3.2, cy - 0.7), (cx, cy + 2.5), (cx + 3.2, cy - 0.7)], w), c)
    elif kind == "box_return":
        img.shape(box_outline(cx - 7, cy - 7, cx + 7, cy + 7, 1.5, w), c)
        img.shape(stroke([(cx + 3.5, cy - 3), (cx + 3.5, cy + 1.5), (cx - 3.5, cy + 1.5)], w), c)
        img.shape(stroke([(cx - 1.2, cy - 1), (cx - 3.6, cy + 1.5), (cx - 1.2, cy + 4)], w), c)
    elif kind == "page":
        img.shape(stroke([(cx + 2, cy - 7), (cx - 5.5, cy - 7), (cx - 5.5, cy + 7), (cx + 5.5, cy + 7),
                          (cx + 5.5, cy - 3.5), (cx + 2, cy - 7), (cx + 2, cy - 3.5), (cx + 5.5, cy - 3.5)], w), c)
        img.shape(stroke([(cx - 3, cy + 0.5), (cx + 3, cy + 0.5)], w * 0.9), c)
        img.shape(stroke([(cx - 3, cy + 3.5), (cx + 3, cy + 3.5)], w * 0.9), c)
    elif kind in ("tray_in", "tray_out"):
        img.shape(stroke([(cx - 7, cy + 1), (cx - 7, cy + 6.5), (cx + 7, cy + 6.5), (cx + 7, cy + 1)], w), c)
        img.shape(stroke([(cx, cy - 7.5), (cx, cy + 3)], w), c)
        tip = (cx, cy + 3) if kind == "tray_in" else (cx, cy - 7.5)
        back = 3.2 if kind == "tray_in" else -3.2
        img.shape(stroke([(cx - 3.2, tip[1] - back), tip, (cx + 3.2, tip[1] - back)], w), c)


def menu_strip(total, kinds):
    widths = widths_for(total, len(kinds))
    frames = []
    for kind, width in zip(kinds, widths):
        frame = Image(width, 20)
        menu_glyph(frame, kind, rgb(MENU_GREY))
        frames.append(frame)
    return strip(frames, MAGENTA)


def main_menu_glyph(img, kind):
    """A 16-pixel-high coloured icon of the main (tray) menu, drawn for its dark ground."""
    cx, cy = img.w / 2.0, 8.0
    if kind == "monitor":
        img.shape(rounded_box(cx - 6.5, cy - 6, cx + 6.5, cy + 3.5, 1.2), rgb(0x5AA0FF))
        img.shape(rounded_box(cx - 5.2, cy - 4.7, cx + 5.2, cy + 2.2, 0.5), rgb(0xD8E8FF))
        img.shape(stroke([(cx - 3.5, cy + 6.5), (cx + 3.5, cy + 6.5)], 1.4), rgb(0x5AA0FF))
        img.shape(stroke([(cx, cy + 3.5), (cx, cy + 6.5)], 1.4), rgb(0x5AA0FF))
    elif kind == "ring":
        img.shape(ring(cx, cy, 6.5, 2.6), rgb(0xFF9F1C))
        img.shape(ring(cx, cy, 6.5, 1.0), rgb(0xFFC46B))
    elif kind == "person":
        img.shape(disc(cx, cy - 3, 3.2), rgb(0x34C77B))
        img.shape(lambda x, y: y >= cy + 1 and (x - cx) ** 2 / 36 + (y - cy - 7.5) ** 2 / 42 <= 1, rgb(0x34C77B))
    elif kind == "question":
        img.shape(disc(cx, cy, 7), rgb(0x4C8DF6))
        hook = [(cx + 2.4 * math.cos(math.radians(a)), cy - 2.2 - 2.4 * math.sin(math.radians(a)))
                for a in range(160, -91, -15)]
        img.shape(stroke(hook + [(cx, cy + 1.8)], 1.5), WHITE)
        img.shape(disc(cx, cy + 4.4, 1.0), WHITE)
    elif kind == "browser_e":
        img.shape(arc(cx, cy, 5.5, 2.2, 0, 315), rgb(0x1E9BF0))
        img.shape(stroke([(cx - 5, cy), (cx + 5.5, cy)], 2.0), rgb(0x1E9BF0))
    elif kind == "bubble":
        img.shape(union(rounded_box(cx - 7, cy - 6.5, cx + 7, cy + 3.5, 3),
                        polygon([(cx - 3, cy + 3), (cx - 4, cy + 7), (cx + 1, cy + 3)])), rgb(0xFF7A45))
        img.shape(stroke([(cx, cy - 4.2), (cx, cy - 0.5)], 1.6), WHITE)
        img.shape(disc(cx, cy + 1.6, 0.9), WHITE)
    elif kind == "up_arrow":
        img.shape(polygon([(cx, cy - 7), (cx + 6.5, cy), (cx + 2.6, cy), (cx + 2.6, cy + 7), (cx - 2.6, cy + 7),
                           (cx - 2.6, cy), (cx - 6.5, cy)]), vertical(rgb(0x5EE08F), rgb(0x1DAA55), 1, 15))
    elif kind == "badge_f":
        img.shape(disc(cx, cy, 7), rgb(0x4558F2))
        img.shape(stroke([(cx - 1.8, cy + 4.2), (cx - 1.8, cy - 3.8), (cx + 2.8, cy - 3.8)], 1.7), WHITE)
        img.shape(stroke([(cx - 1.8, cy), (cx + 2, cy)], 1.6), WHITE)
    elif kind == "exit":
        img.shape(stroke([(cx + 1, cy - 6), (cx - 6, cy - 6), (cx - 6, cy + 6), (cx + 1, cy + 6)], 1.6),
                  rgb(0xFF5A5F))
        img.shape(stroke([(cx - 2, cy), (cx + 6.8, cy)], 1.6), rgb(0xFF5A5F))
        img.shape(stroke([(cx + 3.8, cy - 3), (cx + 6.8, cy), (cx + 3.8, cy + 3)], 1.6), rgb(0xFF5A5F))


def main_menu_strip():
    kinds = ["monitor", "ring", "person", "question", "browser_e", "bubble", "up_arrow", "badge_f", "exit"]
    frames = []
    for kind, width in zip(kinds, widths_for(166, len(kinds))):
        frame = Image(width, 16)
        main_menu_glyph(frame, kind)
        frames.append(frame)
    return strip(frames, MAGENTA)


PICTURES = {
    "pager_button.png": pager_button,
    "result_icon.png": result_icon,
    "play_button.png": lambda: cell_button("play", False),
    "play_button_hot.png": lambda: cell_button("play", True),
    "stop_button.png": stop_button,
    "edit_button.png": lambda: cell_button("edit", False),
    "edit_button_hot.png": lambda: cell_button("edit", True),
    "favourite_button.png": lambda: cell_button("favourite", False),
    "favourite_button_hot.png": lambda: cell_button("favourite", True),
    "fold_handle.png": fold_handle,
    "volume_on.png": lambda: volume_icon(True),
    "volume_off.png": lambda: volume_icon(False),
    "slider_track.png": slider_track,
    "slider_thumb.png": slider_thumb,
    "sound_tile.png": lambda: sound_tile("idle"),
    "sound_tile_hot.png": lambda: sound_tile("hot"),
    "sound_tile_playing.png": lambda: sound_tile("playing"),
    "category_icon.png": category_icon,
    "hotkey_mark.png": hotkey_mark,
    "output_device_icon.png": output_device_icon,
    "menu_sound_item_strip.png": lambda: menu_strip(135, ["crossed_circle", "ring_buoy", "heart", "tag", "checker",
                                                          "arrow_out", "crossed_square"]),
    "menu_sound_list_strip.png": lambda: menu_strip(94, ["folder", "bin", "arrow_in", "box_return", "box_out"]),
    "menu_category_strip.png": lambda: menu_strip(152, ["folder", "bin", "crossed_circle", "page", "tray_in",
                                                        "tray_out", "tag", "arrow_out"]),
    "menu_main_strip.png": main_menu_strip,
}
