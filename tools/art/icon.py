"""The window icon: a sunset over the sea, drawn at each size Windows asks for."""
import numpy as np

from art._dib import icon_file, pack_indexed, quantize
from art._resource import ICON, Resource, save_bytes

SIZES = (32, 16, 24, 48)  # 32 first: the size the control panel and 9x look for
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


def draw(size):
    n = size * SUPER
    img = scene(n)
    # a dark frame keeps the edge readable on any desktop
    v, u = np.mgrid[0:n, 0:n]
    frame = (u < SUPER) | (v < SUPER) | (u >= n - SUPER) | (v >= n - SUPER)
    img[frame] = (58, 34, 52)
    rgb = img.reshape(size, SUPER, size, SUPER, 3).mean(axis=(1, 3))
    opaque = np.ones((size, size), bool)
    for y, x in ((0, 0), (0, size - 1), (size - 1, 0), (size - 1, size - 1)):
        opaque[y, x] = False  # softened corners
    return np.round(rgb).astype(np.uint8), opaque


def generate(out_dir):
    images = []
    for size in SIZES:
        rgb, opaque = draw(size)
        idx, palette = quantize(rgb, opaque, 256)
        images.append((size, size, 256, pack_indexed(idx, opaque, palette, 8)))
    save_bytes(out_dir / "sorvane.ico", icon_file(images))
    # The lowest id makes it the executable's first icon, the one Explorer shows.
    return [Resource("ART_ICON_APP", 1, ICON, "sorvane.ico", "window icon, first icon of the file")]
