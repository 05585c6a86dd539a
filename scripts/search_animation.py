"""The online page's search animation: 421 x 258, 44 frames of 40 ms, looping. Sound-wave
bars sway on white while a dark magnifier sweeps over them, showing the bars under its lens
larger and in the skin blue; under them 正在搜索音效 with dots that come and go. Every
motion is periodic in the 44 frames, so the loop has no seam.
"""
import math

from png_draw import Image, disc, rgb, stroke

W, H, FRAMES = 421, 258, 44
BAR_COUNT, BAR_WIDTH, BAR_PITCH = 21, 6.0, 12.0
BARS_LEFT = (W - (BAR_COUNT * BAR_PITCH - (BAR_PITCH - BAR_WIDTH))) / 2.0
BARS_MID = 112.0
LENS_RADIUS, LENS_RIM, ZOOM = 33.0, 5.0, 1.4
PALE, BLUE, DARK, GREY = 0xC7CEF9, 0x4558F2, 0x232830, 0x515151
KEYS = [PALE, BLUE, DARK, GREY]


def bar_height(i, t):
    """Half the height of bar i at frame t: an envelope high in the middle times two waves
    whose periods divide the loop."""
    phase = 2 * math.pi * t / FRAMES
    envelope = 0.35 + 0.65 * math.exp(-((i - (BAR_COUNT - 1) / 2) / 6.5) ** 2)
    wave = 0.55 + 0.3 * math.sin(2 * phase + i * 0.7) + 0.15 * math.sin(4 * phase - i * 1.3)
    return max(3.0, 44.0 * envelope * wave)


def bars_at(t):
    halves = [bar_height(i, t) for i in range(BAR_COUNT)]

    def inside(x, y):
        i = int((x - BARS_LEFT) // BAR_PITCH)
        if not 0 <= i < BAR_COUNT:
            return False
        left = BARS_LEFT + i * BAR_PITCH
        if not left <= x <= left + BAR_WIDTH:
            return False
        half, r = halves[i], BAR_WIDTH / 2
        dy = abs(y - BARS_MID)
        if dy <= half - r:
            return True
        return dy <= half and (x - left - r) ** 2 + (dy - half + r) ** 2 <= r * r
    return inside, max(halves)


def lens_centre(t):
    phase = 2 * math.pi * t / FRAMES
    return 210.5 + 92 * math.sin(phase), BARS_MID - 4 + 10 * math.sin(2 * phase)


def frame(t, caption):
    img = Image(W, H)
    img.shape(lambda x, y: True, rgb(0xFFFFFF))
    bars, tallest = bars_at(t)
    cx, cy = lens_centre(t)
    in_lens = lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= (LENS_RADIUS - LENS_RIM / 2) ** 2
    band = (BARS_LEFT - 1, BARS_MID - tallest - 1, W - BARS_LEFT + 1, BARS_MID + tallest + 1)
    img.shape(lambda x, y: bars(x, y) and not in_lens(x, y), rgb(PALE), band)
    lens_box = (cx - LENS_RADIUS, cy - LENS_RADIUS, cx + LENS_RADIUS, cy + LENS_RADIUS)
    zoomed = lambda x, y: bars(cx + (x - cx) / ZOOM, BARS_MID + (y - BARS_MID) / ZOOM)
    img.shape(lambda x, y: in_lens(x, y) and zoomed(x, y), rgb(BLUE), lens_box)
    ring = lambda x, y: abs(math.hypot(x - cx, y - cy) - LENS_RADIUS + LENS_RIM / 2) <= LENS_RIM / 2
    img.shape(ring, rgb(DARK), (lens_box[0] - 1, lens_box[1] - 1, lens_box[2] + 1, lens_box[3] + 1))
    a = math.radians(45)
    start = (cx + LENS_RADIUS * math.cos(a), cy + LENS_RADIUS * math.sin(a))
    end = (cx + (LENS_RADIUS + 24) * math.cos(a), cy + (LENS_RADIUS + 24) * math.sin(a))
    img.shape(stroke([start, end], 9.0), rgb(DARK), (start[0] - 6, start[1] - 6, end[0] + 6, end[1] + 6))
    img.shape(disc(cx - 14, cy - 14, 3.2), rgb(0xFFFFFF, 200), (cx - 18, cy - 18, cx - 10, cy - 10))
    # The words stay put while none to three dots follow them.
    left = int(round((W - caption.w - 18) / 2.0))
    img.paste(caption, left, 200)
    for n in range((t // 11) % 4):
        x = left + caption.w + 4 + 6 * n
        img.shape(disc(x, 200 + caption.h - 5.5, 1.4), rgb(GREY), (x - 2, 190, x + 2, 230))
    return img


def palette():
    """Ramps from white to each key colour and between the key colours, so that every
    anti-aliased edge of the animation finds a close entry."""
    colours = []
    def ramp(a, b, steps):
        for s in range(steps):
            f = s / (steps - 1)
            colour = tuple(int(round(x + (y - x) * f)) for x, y in zip(rgb(a)[:3], rgb(b)[:3]))
            if colour not in colours:
                colours.append(colour)
    for key in KEYS:
        ramp(0xFFFFFF, key, 40)
    for i, a in enumerate(KEYS):
        for b in KEYS[i + 1:]:
            ramp(a, b, 14)
    return colours[:256]


def indexes(img, colours, cache):
    out = []
    for row in img.px:
        for r, g, b, _ in row:
            key = (r, g, b)
            index = cache.get(key)
            if index is None:
                index = min(range(len(colours)), key=lambda k: sum((c - v) ** 2 for c, v in zip(colours[k], key)))
                cache[key] = index
            out.append(index)
    return out


def changed_box(previous, current):
    """The smallest rectangle holding every pixel that differs, as (left, top, width, height);
    a one-pixel box when nothing does."""
    xs, ys = [], []
    for y in range(H):
        row_a, row_b = previous[y * W:(y + 1) * W], current[y * W:(y + 1) * W]
        if row_a != row_b:
            ys.append(y)
            xs.extend(x for x in range(W) if row_a[x] != row_b[x])
    if not ys:
        return 0, 0, 1, 1
    return min(xs), ys[0], max(xs) - min(xs) + 1, ys[-1] - ys[0] + 1


def gif_frames(caption):
    """The frames as (left, top, width, height, indexes) for gif_write: the first whole, each
    other only the rectangle that changed."""
    colours, cache, out, previous = palette(), {}, [], None
    for t in range(FRAMES):
        current = indexes(frame(t, caption), colours, cache)
        left, top, w, h = (0, 0, W, H) if previous is None else changed_box(previous, current)
        out.append((left, top, w, h, [current[(top + y) * W + left + x] for y in range(h) for x in range(w)]))
        previous = current
    return colours, out
