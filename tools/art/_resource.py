"""What an art module hands back: one line of the resource script each."""
from dataclasses import dataclass

# Resource types as windres spells them. Pictures that OleLoadPicture decodes
# (JPEG, GIF, BMP files) travel as RCDATA with their file bytes unchanged.
ICON = "ICON"
CURSOR = "CURSOR"
RCDATA = "RCDATA"


# Id ranges, one per module, so modules never collide: 1 the window icon (the
# lowest icon id is the one Explorer shows), 101.. cursors, 201.. the preview,
# 301.. the dialog's skin. make_resources.py refuses a duplicate.


@dataclass(frozen=True)
class Resource:
    symbol: str   # macro name in art_ids.h, e.g. ART_ICON_APP
    id: int       # 1..32767; unique across all modules
    type: str     # ICON, CURSOR or RCDATA
    file: str     # file name inside resources/
    comment: str = ""


def save_bytes(path, data):
    """Writes only when the bytes differ, so a rerun does not force a rebuild."""
    import pathlib
    path = pathlib.Path(path)
    if not path.exists() or path.read_bytes() != data:
        path.write_bytes(data)


def pil_bytes(image, fmt, **options):
    import io
    buf = io.BytesIO()
    image.save(buf, fmt, **options)
    return buf.getvalue()
