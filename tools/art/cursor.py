"""The pointing-hand cursor: index finger up, white with grey shading, black outline,
navy cuff with a light-blue stripe. Drawn pixel by pixel at 32 x 32, 16 colours."""
import numpy as np

from art._dib import icon_file, pack_indexed
from art._resource import CURSOR, Resource, save_bytes

HOTSPOT = (12, 1)  # the outline pixel at the fingertip
PALETTE = [(0, 0, 0), (255, 255, 255), (192, 192, 192), (128, 128, 128),
           (0, 0, 128), (128, 176, 232)]
BLACK, WHITE, LIGHT, GREY, NAVY, STRIPE = range(6)


def _box(m, x0, y0, x1, y1):
    m[y0:y1 + 1, x0:x1 + 1] = True


def draw():
    """Palette indexes and opacity, 32 x 32."""
    skin = np.zeros((32, 32), bool)
    _box(skin, 12, 2, 13, 2)      # fingertip
    _box(skin, 11, 3, 14, 15)     # index finger
    _box(skin, 16, 9, 18, 15)     # middle finger, curled
    _box(skin, 17, 8, 18, 8)
    _box(skin, 20, 10, 22, 16)    # ring finger
    _box(skin, 21, 9, 22, 9)
    _box(skin, 24, 11, 25, 17)    # little finger
    _box(skin, 24, 10, 24, 10)
    _box(skin, 9, 16, 25, 22)     # palm
    _box(skin, 10, 23, 24, 23)
    _box(skin, 7, 14, 9, 17)      # thumb, resting against the palm
    _box(skin, 6, 13, 7, 14)
    _box(skin, 8, 18, 9, 19)
    # the gaps between fingers are outline, not skin
    cuff = np.zeros((32, 32), bool)
    _box(cuff, 10, 25, 24, 30)

    body = skin | cuff
    ring = np.zeros_like(body)
    for dy, dx in ((-1, 0), (1, 0), (0, -1), (0, 1)):
        ring |= np.roll(np.roll(body, dy, 0), dx, 1)
    outline = ring & ~body
    # seams between the curled fingers and the palm
    for x in (15, 19, 23):
        outline[max(0, 9):16, x] = True
    outline[16, 15:26] = False
    idx = np.full((32, 32), BLACK, np.uint8)
    idx[skin] = WHITE
    # grey along the right side of each finger and the lower palm: light from the top left
    for x, y0, y1 in ((14, 3, 15), (18, 8, 15), (22, 9, 16), (25, 11, 17)):
        idx[y0:y1 + 1, x] = LIGHT
    idx[22:24, 10:25][skin[22:24, 10:25]] = LIGHT
    idx[cuff] = NAVY
    idx[27, 10:25] = STRIPE
    outline[24, 9:26] = True  # a line between the hand and the cuff
    idx[outline] = BLACK
    opaque = body | outline
    return idx, opaque


def generate(out_dir):
    idx, opaque = draw()
    dib = pack_indexed(idx, opaque, PALETTE, 4)
    save_bytes(out_dir / "hand.cur", icon_file([(32, 32, 16, dib)], kind=2, hotspots=[HOTSPOT]))
    return [Resource("ART_CURSOR_HAND", 101, CURSOR, "hand.cur", "pointing hand, hot spot at the fingertip")]
