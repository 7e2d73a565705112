"""The window icon: a sunset over the sea, drawn at each size Windows asks for.

Two sets from one drawing: the classic 256-colour images with a 1-bit mask, read
by every shell since Windows 95, and 32-bit images whose alpha softens the rounded
corners, which XP and later prefer; Vista and later take the 256-pixel one, stored
as PNG as they expect at that size."""
import numpy as np

from art._dib import icon_file, pack_indexed, pack_rgba, quantize
from art._resource import ICON, Resource, pil_bytes, save_bytes

SIZES = (32, 16, 24, 48)  # 32 first: the size the control panel and 9x look for
ALPHA_SIZES = (16, 24, 32, 48)
PNG_SIZE = 256
SUPER = 8                 # supersampling per pixel, then a box filter


def _mix(a, b, t):
    t = np.clip(t, 0.0, 1.0)[..., None]
    return np.asarray(a, float) * (1 - t) + np.asarray(b, float) * t


def scene(n):
    """The picture on an n x n grid of sample points, RGB floats."""
    v, u = (np.mgrid[0:n, 0:n] + 0.5) / n
    horizon, sun_r = 0.60, 0.21
    d = np.hypot(u - 0.5, (v - horizon) * 1.0)

    sky = _mix((176, 52, 46), (252, 156, 58), (v / horizon) ** 1.4)
    glow = np.exp(-(d / 0.33) ** 2)
    sky = _mix(sky, (255, 214, 120), glow * 0.75)
    # two thin streaks of cloud across the sky
    for cy, cx, w in ((0.22, 0.35, 0.32), (0.36, 0.68, 0.26)):
        band = np.exp(-((v - cy) / 0.022) ** 2) * np.clip(1 - np.abs(u - cx) / w, 0, 1)
        sky = _mix(sky, (150, 60, 70), band * 0.8)
    sun = np.clip((sun_r - d) * n * 0.5, 0, 1)
    sky = _mix(sky, (255, 246, 205), sun)

    depth = np.clip((v - horizon) / (1 - horizon), 0, 1)
    sea = _mix((128, 108, 142), (62, 52, 88), depth ** 0.8)
    # the sun's path on the water: broken bright ripples, narrowing downwards
    ripple = (np.sin(depth * 60.0) > 0.1).astype(float)
    path = np.clip(1 - np.abs(u - 0.5) / (0.18 - 0.1 * depth), 0, 1) * ripple * (1 - depth) ** 0.5
    sea = _mix(sea, (250, 196, 120), path * 0.9)
    img = np.where((v < horizon)[..., None], sky, sea)
    return img


FRAME = (58, 34, 52)


def draw(size):
    n = size * SUPER
    img = scene(n)
    # a dark frame keeps the edge readable on any desktop
    v, u = np.mgrid[0:n, 0:n]
    frame = (u < SUPER) | (v < SUPER) | (u >= n - SUPER) | (v >= n - SUPER)
    img[frame] = FRAME
    rgb = img.reshape(size, SUPER, size, SUPER, 3).mean(axis=(1, 3))
    opaque = np.ones((size, size), bool)
    for y, x in ((0, 0), (0, size - 1), (size - 1, 0), (size - 1, size - 1)):
        opaque[y, x] = False  # softened corners
    return np.round(rgb).astype(np.uint8), opaque


def draw_rgba(size, supersample=SUPER):
    """The same scene in a rounded square: the frame and the corners are coverage,
    so the edge is smooth against any background."""
    n = size * supersample
    img = scene(n)
    # distance outside a rounded square, in output pixels
    c = (np.mgrid[0:n, 0:n] + 0.5) / supersample  # row, column
    radius = max(1.5, size * 0.14)
    inner = np.maximum(np.abs(c - size / 2) - (size / 2 - radius), 0)
    outside = np.hypot(inner[0], inner[1]) - radius  # < 0 inside the shape
    width = max(1.0, size / 32)
    img = np.where((outside > -width)[..., None], np.asarray(FRAME, float), img)
    cover = (outside < 0).astype(float)
    # average colour over the covered samples only, so the edge does not darken
    k = supersample
    weight = cover.reshape(size, k, size, k).sum(axis=(1, 3))
    rgb = (img * cover[..., None]).reshape(size, k, size, k, 3).sum(axis=(1, 3))
    rgb = rgb / np.maximum(weight, 1)[..., None]
    alpha = weight / (k * k) * 255
    rgba = np.dstack([np.round(rgb), np.round(alpha)]).astype(np.uint8)
    rgba[rgba[..., 3] == 0, :3] = 0
    return rgba


def generate(out_dir):
    from PIL import Image

    images = []
    for size in SIZES:
        rgb, opaque = draw(size)
        idx, palette = quantize(rgb, opaque, 256)
        images.append((size, size, 256, pack_indexed(idx, opaque, palette, 8)))
    for size in ALPHA_SIZES:
        images.append((size, size, 0, pack_rgba(draw_rgba(size))))
    big = Image.fromarray(draw_rgba(PNG_SIZE, 4), "RGBA")
    images.append((PNG_SIZE, PNG_SIZE, 0, pil_bytes(big, "PNG", optimize=True)))
    save_bytes(out_dir / "sorvane.ico", icon_file(images))
    # The lowest id makes it the executable's first icon, the one Explorer shows.
    return [Resource("ART_ICON_APP", 1, ICON, "sorvane.ico", "window icon, first icon of the file")]
