"""Shared drawing helpers of the asset scripts: an RGBA picture, shapes anti-aliased by
4 x 4 supersampling, strips cut at key-colour columns, and a PNG writer and reader built on
the standard library only (zlib and struct).
"""
import math
import struct
import zlib

MAGENTA = (255, 0, 255, 255)
DARK_MAGENTA = (127, 0, 127, 255)


class Image:
    def __init__(self, width, height):
        self.w, self.h = width, height
        self.px = [[(0, 0, 0, 0)] * width for _ in range(height)]

    def over(self, x, y, colour, coverage):
        if not (0 <= x < self.w and 0 <= y < self.h) or coverage <= 0:
            return
        r, g, b, a = colour
        sa = a / 255.0 * min(coverage, 1.0)
        dr, dg, db, da = self.px[y][x]
        da /= 255.0
        oa = sa + da * (1 - sa)
        if oa <= 0:
            self.px[y][x] = (0, 0, 0, 0)
            return
        mix = lambda s, d: int(round((s * sa + d * da * (1 - sa)) / oa))
        self.px[y][x] = (mix(r, dr), mix(g, dg), mix(b, db), int(round(oa * 255)))

    def put(self, x, y, colour):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = colour

    def shape(self, inside, colour, box=None):
        """Paints where inside(x, y) holds; colour may be a function of (x, y)."""
        x0, y0, x1, y1 = box or (0, 0, self.w, self.h)
        for y in range(max(0, int(y0)), min(self.h, int(math.ceil(y1)))):
            for x in range(max(0, int(x0)), min(self.w, int(math.ceil(x1)))):
                hits = sum(1 for i in range(4) for j in range(4)
                           if inside(x + (i + 0.5) / 4, y + (j + 0.5) / 4))
                if hits:
                    c = colour(x + 0.5, y + 0.5) if callable(colour) else colour
                    self.over(x, y, c, hits / 16.0)

    def blit(self, other, dx):
        for y in range(other.h):
            for x in range(other.w):
                self.put(dx + x, y, other.px[y][x])

    def paste(self, other, dx, dy, alpha=1.0):
        """Composites other over this picture with its top left at (dx, dy)."""
        for y in range(other.h):
            for x in range(other.w):
                c = other.px[y][x]
                if c[3]:
                    self.over(dx + x, dy + y, c, alpha)

    def png_bytes(self):
        """The picture as an 8-bit RGBA PNG."""
        raw = b"".join(b"\0" + bytes(c for p in row for c in p) for row in self.px)
        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))

    def save(self, path):
        with open(path, "wb") as f:
            f.write(self.png_bytes())


# ---- shapes ---------------------------------------------------------------------------

def polygon(points):
    def inside(x, y):
        crossings = False
        n = len(points)
        for i in range(n):
            (ax, ay), (bx, by) = points[i], points[(i + 1) % n]
            if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                crossings = not crossings
        return crossings
    return inside


def disc(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r, width):
    return lambda x, y: (r - width) ** 2 <= (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def segment_distance(x, y, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - ax - t * dx, y - ay - t * dy)


def stroke(points, width):
    def inside(x, y):
        return any(segment_distance(x, y, *points[i], *points[i + 1]) <= width / 2
                   for i in range(len(points) - 1))
    return inside


def rounded_box(x0, y0, x1, y1, radius):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx = min(max(x, x0 + radius), x1 - radius)
        cy = min(max(y, y0 + radius), y1 - radius)
        return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius
    return inside


def box_outline(x0, y0, x1, y1, radius, width):
    outer, inner = rounded_box(x0, y0, x1, y1, radius), rounded_box(x0 + width, y0 + width, x1 - width,
                                                                     y1 - width, max(0, radius - width))
    return lambda x, y: outer(x, y) and not inner(x, y)


def vertical(top, bottom, y0, y1):
    def colour(x, y):
        t = max(0.0, min(1.0, (y - y0) / max(1e-6, y1 - y0)))
        return tuple(int(round(a + (b - a) * t)) for a, b in zip(top, bottom))
    return colour


def rgb(value, alpha=255):
    return ((value >> 16) & 255, (value >> 8) & 255, value & 255, alpha)


def strip(frames, separator):
    """Frames side by side with one separator column between neighbours."""
    width = sum(f.w for f in frames) + len(frames) - 1
    out = Image(width, frames[0].h)
    x = 0
    for i, frame in enumerate(frames):
        out.blit(frame, x)
        x += frame.w
        if i < len(frames) - 1:
            for y in range(out.h):
                out.put(x, y, separator)
            x += 1
    return out


def arc(cx, cy, r, width, start, end):
    """A stroke along the circle of radius r between two angles in degrees (counter-clockwise
    from the positive x axis, y pointing down on screen), with round ends."""
    ends = [(cx + r * math.cos(math.radians(a)), cy - r * math.sin(math.radians(a))) for a in (start, end)]
    span = (end - start) % 360 or 360
    def inside(x, y):
        angle = (math.degrees(math.atan2(cy - y, x - cx)) - start) % 360
        if angle <= span and abs(math.hypot(x - cx, y - cy) - r) <= width / 2:
            return True
        return any(math.hypot(x - ex, y - ey) <= width / 2 for ex, ey in ends)
    return inside


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def minus(shape, *holes):
    return lambda x, y: shape(x, y) and not any(h(x, y) for h in holes)


def read_png(path):
    """Reads an 8-bit non-interlaced PNG (grey, grey-alpha, RGB or RGBA) into an Image."""
    with open(path, "rb") as f:
        data = f.read()
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    w, h, depth, kind, _, _, interlace = header
    channels = {0: 1, 2: 3, 4: 2, 6: 4}[kind]
    if depth != 8 or interlace:
        raise ValueError(f"{path}: only 8-bit non-interlaced PNG is read")
    raw, stride = zlib.decompress(idat), w * channels
    rows, previous = [], bytearray(stride)
    for y in range(h):
        line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        method, row = line[0], bytearray(line[1:])
        for i in range(stride):
            a = row[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if method == 1:
                row[i] = (row[i] + a) & 255
            elif method == 2:
                row[i] = (row[i] + b) & 255
            elif method == 3:
                row[i] = (row[i] + (a + b) // 2) & 255
            elif method == 4:
                guess = a + b - c
                pa, pb, pc = abs(guess - a), abs(guess - b), abs(guess - c)
                row[i] = (row[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(row))
        previous = row
    img = Image(w, h)
    for y, row in enumerate(rows):
        for x in range(w):
            v = row[x * channels:(x + 1) * channels]
            img.px[y][x] = {1: lambda: (v[0], v[0], v[0], 255), 2: lambda: (v[0], v[0], v[0], v[1]),
                            3: lambda: (v[0], v[1], v[2], 255), 4: lambda: tuple(v)}[channels]()
    return img
