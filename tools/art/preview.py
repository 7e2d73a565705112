"""The still picture of the Display settings' preview pane, 152 x 112: a washed-out
settings dialog in cream and pale yellow with a large sun emerging through it."""
import pathlib

import numpy as np
from PIL import Image, ImageDraw, ImageFilter, ImageFont

from art._resource import RCDATA, Resource, pil_bytes, save_bytes

W, H = 152, 112
FONT = pathlib.Path("/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf")


def _font(size):
    try:
        return ImageFont.truetype(str(FONT), size)
    except OSError:
        return ImageFont.load_default()


def draw():
    y, x = np.mgrid[0:H, 0:W].astype(float)
    cream = np.array((250, 246, 228), float)
    img = np.empty((H, W, 3))
    img[:] = cream + (np.array((255, 255, 250)) - cream) * (1 - y / H)[..., None] * 0.6

    ui = Image.fromarray(np.round(img).astype(np.uint8), "RGB")
    d = ImageDraw.Draw(ui)
    # The dialog, barely there: title bar, two tabs, a panel frame.
    d.rectangle((0, 0, W - 1, 11), fill=(236, 230, 200))
    d.text((3, 1), "画面のプロパティ", font=_font(9), fill=(196, 188, 160))
    d.rectangle((W - 10, 2, W - 3, 9), outline=(210, 202, 176))
    f = _font(8)
    d.rectangle((3, 15, 28, 25), outline=(222, 214, 186), fill=(252, 250, 238))
    d.text((6, 16), "背景", font=f, fill=(200, 192, 166))
    d.rectangle((29, 16, 82, 25), outline=(226, 220, 194))
    d.text((32, 17), "ｽｸﾘｰﾝ ｾｰﾊﾞｰ", font=f, fill=(204, 196, 170))
    d.rectangle((3, 25, W - 4, H - 4), outline=(230, 224, 198))
    ui = ui.filter(ImageFilter.GaussianBlur(0.4))
    img = np.asarray(ui, float)

    # The sun rises through the bottom edge: a soft glow, then the bright disc.
    cx, cy, r = W / 2, H + 14, 52.0
    dist = np.hypot(x - cx, y - cy)
    glow = np.exp(-((np.maximum(dist - r, 0)) / 22.0) ** 2)[..., None]
    img = img * (1 - glow * 0.85) + np.array((255, 196, 64)) * glow * 0.85
    disc = np.clip((r - dist) / 2.5, 0, 1)[..., None]
    core = np.array((255, 236, 60)) + (np.array((255, 250, 170)) - (255, 236, 60)) * \
        np.clip(1 - dist / r, 0, 1)[..., None] ** 2
    img = img * (1 - disc) + core * disc
    return Image.fromarray(np.round(np.clip(img, 0, 255)).astype(np.uint8), "RGB")


def generate(out_dir):
    # Baseline JFIF 1.01 at 300 dpi: the form every JPEG decoder since Windows 95 reads.
    data = pil_bytes(draw(), "JPEG", quality=80, dpi=(300, 300), progressive=False,
                     optimize=False, subsampling="4:2:0")
    save_bytes(out_dir / "preview.jpg", data)
    return [Resource("ART_PICTURE_PREVIEW", 201, RCDATA, "preview.jpg", "preview pane picture, JPEG 152x112")]
