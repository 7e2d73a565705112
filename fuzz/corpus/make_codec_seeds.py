#!/usr/bin/python3
"""Writes the seeds of the picture libraries' fuzz targets: small JPEGs
(fuzz/corpus/jpeg_turbo_decode/) and WebPs (fuzz/corpus/webp_decode/) of every
kind the adapters take, drawn from fixed patterns so two runs give the same
bytes. Run it again after changing it and commit the folders:

    fuzz/corpus/make_codec_seeds.py
"""
import io
import os

import numpy as np
from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))


def pattern(w, h, mode="RGB"):
    y, x = np.mgrid[0:h, 0:w]
    r = (x * 255 // (w - 1)).astype(np.uint8)
    g = (y * 255 // (h - 1)).astype(np.uint8)
    b = (((x // 4 + y // 4) % 2) * 200).astype(np.uint8)
    a = ((x + y) * 255 // (w + h - 2)).astype(np.uint8)
    if mode == "RGBA":
        return Image.fromarray(np.dstack([r, g, b, a]), "RGBA")
    return Image.fromarray(np.dstack([r, g, b]), "RGB")


def save(image, fmt, **options):
    buf = io.BytesIO()
    image.save(buf, fmt, **options)
    return buf.getvalue()


def jpegs():
    p = pattern(40, 24)
    yield "baseline_420.jpg", save(p, "JPEG", quality=80)
    yield "baseline_444.jpg", save(p, "JPEG", quality=80, subsampling=0)
    yield "progressive.jpg", save(p, "JPEG", quality=80, progressive=True)
    yield "grey.jpg", save(p.convert("L"), "JPEG", quality=80)
    yield "cmyk_adobe.jpg", save(p.convert("CMYK"), "JPEG", quality=80)
    yield "odd_size.jpg", save(pattern(17, 9), "JPEG", quality=60)


def webps():
    p = pattern(40, 24)
    yield "lossy.webp", save(p, "WEBP", quality=70)
    yield "lossy_alpha.webp", save(pattern(40, 24, "RGBA"), "WEBP", quality=70)
    yield "lossless.webp", save(pattern(40, 24, "RGBA"), "WEBP", lossless=True)
    frames = [pattern(40, 24), pattern(40, 24).transpose(Image.Transpose.FLIP_LEFT_RIGHT)]
    yield "animated.webp", save(frames[0], "WEBP", save_all=True, append_images=frames[1:], duration=100,
                                lossless=True)


def write(folder, files):
    os.makedirs(folder, exist_ok=True)
    for name, data in files:
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    write(os.path.join(HERE, "jpeg_turbo_decode"), jpegs())
    write(os.path.join(HERE, "webp_decode"), webps())
