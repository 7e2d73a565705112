"""The bundled sample pictures, one or more of each kind the show reads, in several
sizes (one larger than 1024 x 768, so that fitting to the screen has work to do).
They go into samples/ beside resources/ and are not part of the executable."""
import struct

import numpy as np
from PIL import Image

from art._resource import pil_bytes, save_bytes


def _mix(a, b, t):
    t = np.clip(t, 0.0, 1.0)[..., None]
    return np.asarray(a, float) * (1 - t) + np.asarray(b, float) * t


def _grid(w, h):
    y, x = np.mgrid[0:h, 0:w].astype(float)
    return x / w, y / h


def _rgb(a):
    return Image.fromarray(np.round(np.clip(a, 0, 255)).astype(np.uint8), "RGB")


def hills(w=640, h=480):
    u, v = _grid(w, h)
    img = _mix((120, 170, 230), (250, 226, 190), v / 0.6)
    sun = np.hypot((u - 0.75) * w / h, v - 0.22)
    img = _mix(img, (255, 250, 220), np.clip((0.07 - sun) * 200, 0, 1))
    for i, (base, amp, freq, phase, col) in enumerate((
            (0.55, 0.05, 5.0, 0.3, (120, 160, 110)), (0.63, 0.06, 3.5, 1.7, (84, 140, 70)),
            (0.74, 0.05, 2.2, 4.0, (60, 116, 52)), (0.86, 0.04, 1.6, 2.4, (40, 92, 40)))):
        ridge = base + amp * np.sin(u * freq * np.pi + phase) + 0.015 * np.sin(u * 23 + i)
        shade = (v - ridge) * 2.5
        img = np.where((v > ridge)[..., None], _mix(col, np.array(col) * 0.7, shade), img)
    return _rgb(img)


def tulips(w=320, h=240):
    palette = [(170, 210, 240), (104, 168, 80), (70, 130, 56), (230, 60, 70),
               (250, 200, 60), (240, 120, 170), (40, 96, 40), (255, 255, 255)]
    idx = np.zeros((h, w), np.uint8)
    u, v = _grid(w, h)
    idx[v > 0.45] = 1
    idx[(v > 0.45) & ((np.floor(u * 24) + np.floor(v * 18)) % 2 == 0)] = 2
    rng = np.random.RandomState(7)
    y, x = np.mgrid[0:h, 0:w]
    for k in range(18):
        cx, cy = 14 + 16.5 * k + rng.randint(-4, 5), int(h * 0.5) + rng.randint(0, 70)
        colour = 3 + k % 3
        stem = (np.abs(x - cx) <= 1) & (y > cy) & (y < cy + 48)
        idx[stem] = 6
        head = ((x - cx) / 8.0) ** 2 + ((y - cy) / 10.0) ** 2 <= 1
        cup = head & ~((y < cy - 3) & (np.abs(x - cx) % 6 < 1))
        idx[cup] = colour
    for k in range(5):
        cx, cy = 40 + 60 * k, 30 + 14 * (k % 2)
        idx[((x - cx) / 22.0) ** 2 + ((y - cy) / 7.0) ** 2 <= 1] = 7
    im = Image.fromarray(idx, "P")
    im.putpalette([c for rgb in palette for c in rgb] + [0] * (768 - 3 * len(palette)))
    return im


def waves(w=800, h=600):
    u, v = _grid(w, h)
    horizon = 0.42
    sky = _mix((250, 140, 80), (255, 216, 150), v / horizon)
    sea_t = (v - horizon) / (1 - horizon)
    crest = np.sin(u * 40 * (0.3 + sea_t) + sea_t * 90) * np.sin(sea_t * 140)
    sea = _mix((60, 90, 140), (20, 40, 80), sea_t)
    sea = _mix(sea, (255, 200, 140), np.clip(crest, 0, 1) * (1 - sea_t) * 0.6
               * np.exp(-((u - 0.5) / 0.25) ** 2))
    img = np.where((v < horizon)[..., None], sky, sea)
    sun = np.hypot((u - 0.5) * w / h, v - horizon + 0.02)
    img = np.where(((sun < 0.09) & (v < horizon))[..., None], (255, 236, 190), img)
    return _rgb(img)


def aurora(w=1280, h=960):
    u, v = _grid(w, h)
    img = _mix((6, 10, 30), (20, 34, 70), v)
    for k, (c, amp, col) in enumerate(((0.32, 0.08, (60, 240, 150)), (0.42, 0.06, (120, 90, 220)))):
        curve = c + amp * np.sin(u * (5 + 2 * k) + k) + 0.02 * np.sin(u * 37 + 3 * k)
        curtain = np.exp(-((v - curve) / 0.05) ** 2) * (0.6 + 0.4 * np.sin(u * 140 + k) ** 2)
        tail = np.where(v > curve, np.exp(-(v - curve) / 0.12), 0) * 0.5
        img = img + np.array(col) * (curtain + tail * (0.5 + 0.5 * np.sin(u * 90)))[..., None] * 0.8
    rng = np.random.RandomState(11)
    for _ in range(500):
        sx, sy = rng.randint(0, w), rng.randint(0, int(h * 0.7))
        img[sy, sx] = np.maximum(img[sy, sx], 200 + rng.randint(0, 56))
    ridge = 0.82 + 0.05 * np.sin(u * 9) + 0.03 * np.sin(u * 31)
    img = np.where((v > ridge)[..., None], (8, 12, 16), img)
    return _rgb(img)


def mosaic(w=400, h=300):
    rng = np.random.RandomState(3)
    tiles = (rng.randint(0, 5, size=(h // 20 + 1, w // 20 + 1))).astype(np.uint8)
    y, x = np.mgrid[0:h, 0:w]
    idx = tiles[y // 20, x // 20] + 1
    idx[(x % 20 < 2) | (y % 20 < 2)] = 0
    im = Image.fromarray(idx.astype(np.uint8), "P")
    palette = [(240, 236, 224), (220, 84, 60), (240, 180, 60), (60, 140, 180), (40, 70, 120), (130, 170, 90)]
    im.putpalette([c for rgb in palette for c in rgb] + [0] * (768 - 3 * len(palette)))
    return im


def ripples(w=640, h=480):
    u, v = _grid(w, h)
    r1 = np.hypot((u - 0.3) * w / h, v - 0.4)
    r2 = np.hypot((u - 0.72) * w / h, v - 0.65)
    field = np.sin(r1 * 60) + np.sin(r2 * 48)
    img = _mix((10, 60, 110), (150, 220, 230), (field + 2) / 4)
    return _rgb(img).quantize(colors=64, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE)


def bubbles(w=600, h=450):
    # Soft glass bubbles on a clear ground: the desktop shows through around
    # them and, dimmed, through them.
    u, v = _grid(w, h)
    rgb = np.zeros((h, w, 3))
    alpha = np.zeros((h, w))
    for cx, cy, r, colour in ((0.3, 0.4, 0.22, (90, 170, 240)), (0.68, 0.58, 0.18, (240, 120, 170)),
                              (0.52, 0.22, 0.1, (250, 210, 90)), (0.2, 0.78, 0.09, (120, 220, 150))):
        d = np.hypot((u - cx) * w / h, v - cy) / r
        inside = d < 1
        a = np.where(inside, 0.35 + 0.6 * d ** 4, 0.0)  # clear centre, dense rim
        shine = np.clip(1 - np.hypot((u - cx + r * 0.3) * w / h, v - cy + r * 0.35) / (r * 0.25), 0, 1)
        c = _mix(colour, (255, 255, 255), shine)
        a = np.maximum(a, np.where(inside, shine * 0.9, 0))
        rgb = np.where((a > alpha)[..., None], c, rgb)
        alpha = np.maximum(alpha, a)
    a8 = np.round(alpha * 255).astype(np.uint8)
    return Image.fromarray(np.dstack([np.round(np.clip(rgb, 0, 255)).astype(np.uint8), a8]), "RGBA")


def sailboat_wmf(w=640, h=480):
    """A placeable metafile written record by record: sky, sea, sun and a boat."""
    records = []
    current = [None]  # object-table slot of the selected brush; slot 0 holds the pen

    def rec(func, *words):
        records.append(struct.pack("<IH", 3 + len(words), func) +
                       struct.pack(f"<{len(words)}h", *[v if v < 32768 else v - 65536 for v in words]))

    def brush(r, g, b):
        # A new object takes the lowest free slot; the old brush is deleted only
        # once the new one is selected, never while it is still in use.
        slot = 2 if current[0] == 1 else 1
        rec(0x02FC, 0, (g << 8) | r, b, 0)   # CreateBrushIndirect: BS_SOLID, colour, hatch
        rec(0x012D, slot)                    # SelectObject
        if current[0] is not None:
            rec(0x01F0, current[0])          # DeleteObject
        current[0] = slot

    rec(0x0103, 8)                  # SetMapMode MM_ANISOTROPIC
    rec(0x020B, 0, 0)               # SetWindowOrg (y, x)
    rec(0x020C, h, w)               # SetWindowExt (y, x)
    rec(0x02FA, 5, 0, 0, 0, 0)      # CreatePenIndirect: PS_NULL
    rec(0x012D, 0)                  # SelectObject pen
    brush(140, 196, 240); rec(0x041B, h, w, 0, 0)                # sky: Rectangle (b, r, t, l)
    brush(255, 226, 120); rec(0x0418, 190, 560, 70, 440)          # sun: Ellipse (b, r, t, l)
    brush(40, 100, 160); rec(0x041B, h, w, 300, 0)                # sea
    brush(70, 130, 190); rec(0x041B, 330, w, 318, 0)              # a lighter swell
    brush(120, 70, 40)
    hull = [(180, 300), (460, 300), (420, 350), (220, 350)]
    rec(0x0324, len(hull), *[c for p in hull for c in p])         # Polygon
    brush(250, 250, 244)
    sail = [(320, 290), (320, 100), (440, 290)]
    rec(0x0324, len(sail), *[c for p in sail for c in p])
    brush(230, 90, 70)
    jib = [(310, 290), (310, 130), (220, 290)]
    rec(0x0324, len(jib), *[c for p in jib for c in p])
    rec(0x0000)                     # end of file; playback frees what is left

    body = b"".join(records)
    size_words = (18 + len(body)) // 2
    max_record = max(len(r) // 2 for r in records)
    meta = struct.pack("<HHHIHIH", 1, 9, 0x0300, size_words, 3, max_record, 0)
    # Placeable header: key, hmf, bbox (l, t, r, b), units per inch, reserved, checksum.
    head = struct.pack("<IHhhhhHI", 0x9AC6CDD7, 0, 0, 0, w, h, 96, 0)
    check = 0
    for (word,) in struct.iter_unpack("<H", head):
        check ^= word
    return head + struct.pack("<H", check) + meta + body


def photo(w, h, seed=1, strip=512):
    """A detailed photo-like town at dusk, upright: sky, hills, a tower of many
    thin-barred windows, a fence of fine pickets and grass. Fine detail that a
    nearest-neighbour shrink breaks into stairs and moire. Drawn in strips of
    rows, so even 100 megapixels fit in memory; the same arguments give the
    same pixels."""
    rng = np.random.RandomState(seed)
    phases = rng.uniform(0, 2 * np.pi, 16)
    out = np.empty((h, w, 3), np.uint8)
    x = (np.arange(w, dtype=np.float32) + 0.5) / w
    ridge = 0.52 + 0.05 * np.sin(x * 7 + phases[0]) + 0.02 * np.sin(x * 31 + phases[1])
    for top in range(0, h, strip):
        rows = min(strip, h - top)
        y = ((np.arange(top, top + rows, dtype=np.float32) + 0.5) / h)[:, None]
        xx = x[None, :]
        t = np.clip(y / 0.55, 0, 1)[..., None]
        img = np.array((40, 60, 120), np.float32) * (1 - t) + np.array((250, 170, 110), np.float32) * t
        cloud = (np.sin(xx * 9 + y * 4 + phases[2]) * np.sin(xx * 23 - y * 11 + phases[3]) + 1) * 0.5
        img = img + (cloud ** 6)[..., None] * 60 * (y < 0.45)[..., None]
        hill = (y > ridge[None, :])[..., None]
        img = np.where(hill, np.array((50, 70, 45), np.float32) + 30 * np.sin(xx * 400 + y * 90)[..., None], img)
        # The tower: 0.35..0.65 wide, from 0.2 down; windows with thin bars.
        tower = ((xx > 0.35) & (xx < 0.65) & (y > 0.2))[..., None]
        px = xx * w
        py = y * h
        cell = max(w // 120, 8)
        wx, wy = px % cell, py % (cell * 1.5)
        window = (wx > cell * 0.2) & (wx < cell * 0.8) & (wy > cell * 0.3) & (wy < cell * 1.2)
        bars = (np.floor(wx) % 3 == 0) | (np.floor(wy) % 4 == 0)
        lit = np.sin(np.floor(px / cell) * 12.9898 + np.floor(py / (cell * 1.5)) * 78.233) > 0.2
        wall = np.array((120, 110, 100), np.float32) + 20 * ((np.floor(px) + np.floor(py)) % 2)[..., None]
        glass = np.where(lit[..., None], np.array((255, 220, 140), np.float32), np.array((30, 40, 60), np.float32))
        face = np.where((window & ~bars)[..., None], glass, wall)
        img = np.where(tower, face, img)
        # The fence: pickets two pixels wide every five, in the lower part.
        fence = ((y > 0.78) & (y < 0.86))[..., None] & ((np.floor(px) % 5) < 2)[..., None]
        img = np.where(fence, np.array((235, 235, 225), np.float32), img)
        # Grass: fine noise at the bottom.
        grass = (y > 0.86)[..., None]
        noise = rng.randint(0, 60, size=(rows, w, 1)).astype(np.float32)
        img = np.where(grass, np.array((40, 110, 30), np.float32) + noise, img)
        out[top:top + rows] = np.clip(img + 0.5, 0, 255).astype(np.uint8)
    return Image.fromarray(out, "RGB")


def exif_jpeg(upright, orientation, **options):
    """JPEG bytes of a picture stored turned as a camera does, its Exif tag
    saying how to stand it upright again (6: a quarter turn clockwise)."""
    store = {1: None, 3: Image.Transpose.ROTATE_180, 6: Image.Transpose.ROTATE_90,
             8: Image.Transpose.ROTATE_270}[orientation]
    stored = upright if store is None else upright.transpose(store)
    exif = Image.Exif()
    exif[274] = orientation
    return pil_bytes(stored, "JPEG", exif=exif.tobytes(), **options)


def generate(out_dir):
    samples = out_dir.parent / "samples"
    samples.mkdir(exist_ok=True)
    files = {
        "hills.bmp": pil_bytes(hills(), "BMP"),
        "mosaic.bmp": pil_bytes(mosaic(), "BMP"),
        "tulips.gif": pil_bytes(tulips(), "GIF"),
        "ripples.gif": pil_bytes(ripples(), "GIF"),
        "waves.jpg": pil_bytes(waves(), "JPEG", quality=88),
        "aurora.jpg": pil_bytes(aurora(), "JPEG", quality=88, progressive=True),
        "sailboat.wmf": sailboat_wmf(),
        # The imaging component's kind: a PNG with an alpha channel.
        "bubbles.png": pil_bytes(bubbles(), "PNG", optimize=True),
        # A portrait phone photo, stored on its side with its Exif tag.
        "tower.jpeg": exif_jpeg(photo(3000, 4500), 6, quality=82, optimize=True),
    }
    for name, data in files.items():
        save_bytes(samples / name, data)
    return []  # none of these go into the executable
