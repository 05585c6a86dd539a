"""A GIF89a writer for the asset scripts (standard library only): a global palette of up to
256 colours, one or more frames of palette indexes with their delays, an optional
transparent index and the looping extension, each frame LZW-compressed here.
"""
import struct


def lzw(indexes, min_code_size):
    """The LZW code stream of a frame's indexes, packed into bytes (least significant bit
    first) as GIF wants it."""
    clear, end = 1 << min_code_size, (1 << min_code_size) + 1
    out, bits, nbits = bytearray(), 0, 0

    def put(code, size):
        nonlocal bits, nbits
        bits |= code << nbits
        nbits += size
        while nbits >= 8:
            out.append(bits & 255)
            bits >>= 8
            nbits -= 8

    def reset():
        return {}, end + 1, min_code_size + 1

    table, next_code, size = reset()
    put(clear, size)
    prefix = None
    for value in indexes:
        if prefix is None:
            prefix = value
            continue
        key = (prefix, value)
        code = table.get(key)
        if code is not None:
            prefix = code
            continue
        put(prefix, size)
        if next_code < 4096:
            table[key] = next_code
            # The decoder widens its codes once its table reaches the next power of two.
            if next_code == 1 << size:
                size += 1
            next_code += 1
        else:
            put(clear, size)
            table, next_code, size = reset()
        prefix = value
    if prefix is not None:
        put(prefix, size)
    put(end, size)
    if nbits:
        out.append(bits & 255)
    return bytes(out)


def sub_blocks(data):
    return b"".join(bytes([len(data[i:i + 255])]) + data[i:i + 255] for i in range(0, len(data), 255)) + b"\0"


def gif_bytes(width, height, palette, frames, delay_cs=0, loop=False, transparent=None):
    """frames: a list of (left, top, width, height, indexes) rectangles, indexes row by row;
    each frame stays under the next (disposal 1, "do not dispose")."""
    depth = max(1, (len(palette) - 1).bit_length())
    table = list(palette) + [(0, 0, 0)] * ((1 << depth) - len(palette))
    out = b"GIF89a" + struct.pack("<HHBBB", width, height, 0x80 | ((depth - 1) << 4) | (depth - 1), 0, 0)
    out += b"".join(bytes(c[:3]) for c in table)
    if loop:
        out += b"\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00"
    min_code_size = max(2, depth)
    for left, top, w, h, indexes in frames:
        flags = (1 << 2) | (1 if transparent is not None else 0)
        out += b"\x21\xf9\x04" + struct.pack("<BHB", flags, delay_cs, transparent or 0) + b"\0"
        out += b"\x2c" + struct.pack("<HHHHB", left, top, w, h, 0)
        out += bytes([min_code_size]) + sub_blocks(lzw(indexes, min_code_size))
    return out + b"\x3b"
