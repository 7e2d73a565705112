"""The device-independent bitmaps inside .ico and .cur files, written by hand:
palettized colour bits plus a 1-bit AND mask, the form every Windows since 3.0 reads."""
import struct

import numpy as np


def _rows(bits_per_pixel, width):
    return ((width * bits_per_pixel + 31) // 32) * 4


def pack_indexed(indexes, opaque, palette, bits):
    """indexes: HxW palette indexes; opaque: HxW bools; palette: list of (r, g, b).
    Returns the BITMAPINFOHEADER, palette, XOR and AND bits of one icon image."""
    h, w = indexes.shape
    colours = 1 << bits
    pal = list(palette) + [(0, 0, 0)] * (colours - len(palette))
    xor_stride, and_stride = _rows(bits, w), _rows(1, w)
    header = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, bits, 0,
                         (xor_stride + and_stride) * h, 0, 0, 0, 0)
    body = bytearray(header)
    for r, g, b in pal:
        body += bytes((b, g, r, 0))
    xor, andm = bytearray(), bytearray()
    for y in range(h - 1, -1, -1):  # bottom-up
        row = bytearray(xor_stride)
        for x in range(w):
            v = int(indexes[y, x]) if opaque[y, x] else 0
            if bits == 8:
                row[x] = v
            elif bits == 4:
                row[x // 2] |= v << (4 if x % 2 == 0 else 0)
            else:
                raise ValueError(bits)
        xor += row
        mrow = bytearray(and_stride)
        for x in range(w):
            if not opaque[y, x]:
                mrow[x // 8] |= 0x80 >> (x % 8)
        andm += mrow
    return bytes(body + xor + andm)


def pack_rgba(rgba):
    """rgba: HxWx4 uint8, straight (not premultiplied) alpha. Returns the 32-bit image
    of one icon: BITMAPINFOHEADER, BGRA bits and the AND mask that shells before XP
    and a few drawing paths still read (set where alpha is 0)."""
    h, w, _ = rgba.shape
    and_stride = _rows(1, w)
    header = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 32, 0,
                         (w * 4 + and_stride) * h, 0, 0, 0, 0)
    bgra = rgba[::-1, :, [2, 1, 0, 3]].astype(np.uint8)  # bottom-up
    andm = bytearray()
    for y in range(h - 1, -1, -1):
        mrow = bytearray(and_stride)
        for x in range(w):
            if rgba[y, x, 3] == 0:
                mrow[x // 8] |= 0x80 >> (x % 8)
        andm += mrow
    return header + bgra.tobytes() + bytes(andm)


def icon_file(images, kind=1, hotspots=None):
    """images: list of (width, height, colour_count, dib bytes). kind 1 icon, 2 cursor.
    A colour count of 0 marks a 32-bit image (a DIB with alpha, or PNG bytes)."""
    out = bytearray(struct.pack("<HHH", 0, kind, len(images)))
    offset = 6 + 16 * len(images)
    for i, (w, h, colours, dib) in enumerate(images):
        if kind == 1:
            planes, bits = 1, {16: 4, 256: 8, 0: 32}[colours]
        else:
            planes, bits = hotspots[i]  # a cursor's entry holds its hot spot here
        out += struct.pack("<BBBBHHII", w % 256, h % 256, colours % 256, 0,
                           planes, bits, len(dib), offset)
        offset += len(dib)
    for *_, dib in images:
        out += dib
    return bytes(out)


def quantize(rgb, opaque, colours):
    """An RGB array to (indexes, palette) with at most `colours` entries, no dithering."""
    from PIL import Image
    img = Image.fromarray(rgb.astype(np.uint8), "RGB")
    q = img.quantize(colors=colours, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE)
    pal = q.getpalette()[: colours * 3]
    palette = [tuple(pal[i:i + 3]) for i in range(0, len(pal), 3)]
    return np.array(q), palette
