"""The settings dialog's skin: the marble texture, the button and heading plates and
the kind and option marks, drawn at the dialog's 96-DPI sizes as 24-bit bitmaps."""
import numpy as np

from art._resource import Resource, pil_bytes, save_bytes

BITMAP = "BITMAP"  # windres type; LoadImage reads these as DIB sections
BACKDROP = (200, 196, 195)  # what the plates' cut corners show: the texture's mean


def _smooth(a, sigma, axis):
    """Gaussian blur with wrap-around, so the texture tiles without a seam."""
    n = a.shape[axis]
    k = np.fft.fftfreq(n)
    kernel = np.exp(-2 * (np.pi * sigma * k) ** 2)
    shape = [1] * a.ndim
    shape[axis] = n
    return np.real(np.fft.ifft(np.fft.fft(a, axis=axis) * kernel.reshape(shape), axis=axis))


def texture(w=555, h=20):
    rng = np.random.default_rng(5551)
    # fine horizontal streaks: long along x, a pixel or two across
    streaks = _smooth(_smooth(rng.normal(size=(h, w)), 18.0, 1), 0.7, 0)
    streaks += 0.5 * _smooth(_smooth(rng.normal(size=(h, w)), 4.0, 1), 0.5, 0)
    streaks /= np.abs(streaks).max()
    img = np.empty((h, w, 3))
    base = np.array(BACKDROP, float)
    for c in range(3):
        img[..., c] = base[c] + streaks * 19
    # faint tints drifting along the streaks: pink, green, lavender
    for tint, seed in (((6, -3, -1), 1), ((-3, 5, -2), 2), ((2, -3, 6), 3)):
        t = _smooth(_smooth(np.random.default_rng(seed).normal(size=(h, w)), 40.0, 1), 2.0, 0)
        t = np.clip(t / np.abs(t).max(), 0, 1)
        img += t[..., None] * np.array(tint, float)
    img += base - img.reshape(-1, 3).mean(axis=0)  # keep the average on the look's mean
    return np.clip(np.rint(img), 175, 224).astype(np.uint8)


def _rounded(img, corner_colour):
    for y, x in ((0, 0), (0, -1), (-1, 0), (-1, -1)):
        img[y, x] = corner_colour
    return img


def plate(face, light, dark, w=95, h=22):
    """A flat plate with a one-pixel bevel: light along the top and left, dark along
    the bottom and right (swap them for the pressed look)."""
    img = np.empty((h, w, 3), np.uint8)
    img[:, :] = face
    img[0, :], img[:, 0] = light, light
    img[-1, :], img[:, -1] = dark, dark
    return _rounded(img, BACKDROP)


def heading(w=95, h=22):
    img = np.empty((h, w, 3), float)
    img[:, :] = 202
    yy, xx = np.mgrid[0:h, 0:w]
    # darker near the top and left, lighter near the bottom and right
    near = np.minimum(yy - 1, xx - 1)
    far = np.minimum(h - 2 - yy, w - 2 - xx)
    img -= (np.clip(3 - near, 0, 3) * 12)[..., None]
    img += (np.clip(3 - far, 0, 3) * 7)[..., None] * (near >= 3)[..., None]
    img = np.clip(img, 0, 255).astype(np.uint8)
    outline = (24, 24, 28)
    img[0, :], img[-1, :], img[:, 0], img[:, -1] = outline, outline, outline, outline
    _rounded(img, BACKDROP)
    for y, x in ((1, 1), (1, -2), (-2, 1), (-2, -2)):  # the rounded outline's inner step
        img[y, x] = outline
    return img


def kind_mark(on, n=12):
    img = np.empty((n, n, 3), np.uint8)
    frame = (40, 44, 52)
    img[:, :] = frame
    inner = img[1:-1, 1:-1]
    m = n - 2
    if on:
        yy, xx = np.mgrid[0:m, 0:m]
        t = (yy + xx) / (2 * (m - 1))
        light, deep = np.array((150, 190, 245)), np.array((28, 72, 172))
        inner[:] = np.rint(light * (1 - t[..., None]) + deep * t[..., None]).astype(np.uint8)
        inner[0:2, 0:2] = (226, 238, 255)  # the gloss
    else:
        inner[:] = (255, 255, 255)
        inner[0, :], inner[:, 0] = (128, 128, 128), (128, 128, 128)
        inner[1, 1:], inner[1:, 1] = (200, 200, 200), (200, 200, 200)
    return img


def option_mark(selected, n=13):
    img = np.empty((n, n, 3), np.uint8)
    img[:, :] = BACKDROP
    yy, xx = np.mgrid[0:n, 0:n]
    # an octagon: a square frame whose corners are cut by two pixels
    cut = np.minimum(np.minimum(yy, n - 1 - yy) + np.minimum(xx, n - 1 - xx), 99)
    inside = cut >= 2
    edge = inside & ((yy == 0) | (xx == 0) | (yy == n - 1) | (xx == n - 1) | (cut == 2))
    img[inside] = (0, 0, 0)
    fill = inside & ~edge
    if selected:
        img[fill] = (255, 255, 255)
        c = (n - 1) / 2
        dot = np.hypot(yy - c, xx - c) <= 3.0
        img[dot & fill] = (214, 30, 30)
    else:
        img[fill] = (212, 212, 212)
        shade = fill & ((yy <= 2) | (xx <= 2)) & ~((yy > 2) & (xx > 2))
        img[shade] = (160, 160, 160)
    return img


PICTURES = (
    ("ART_SKIN_TEXTURE", 301, "skin_texture.bmp", texture, "marble texture, 555x20"),
    ("ART_SKIN_PLATE_RAISED", 302, "skin_plate_raised.bmp",
     lambda: plate((115, 148, 181), (140, 170, 200), (78, 112, 147)), "button plate, raised, 95x22"),
    ("ART_SKIN_PLATE_PRESSED", 303, "skin_plate_pressed.bmp",
     lambda: plate((163, 184, 203), (91, 124, 155), (181, 198, 216)), "button plate, pressed, 95x22"),
    ("ART_SKIN_HEADING", 304, "skin_heading.bmp", heading, "heading plate, 95x22"),
    ("ART_SKIN_KIND_ON", 305, "skin_kind_on.bmp", lambda: kind_mark(True), "kind mark, on, 12x12"),
    ("ART_SKIN_KIND_OFF", 306, "skin_kind_off.bmp", lambda: kind_mark(False), "kind mark, off, 12x12"),
    ("ART_SKIN_OPTION_ON", 307, "skin_option_on.bmp", lambda: option_mark(True), "option mark, selected, 13x13"),
    ("ART_SKIN_OPTION_OFF", 308, "skin_option_off.bmp", lambda: option_mark(False),
     "option mark, not selected, 13x13"),
)


def generate(out_dir):
    from PIL import Image
    made = []
    for symbol, rid, name, draw, note in PICTURES:
        save_bytes(out_dir / name, pil_bytes(Image.fromarray(draw(), "RGB"), "BMP"))
        made.append(Resource(symbol, rid, BITMAP, name, note))
    return made
