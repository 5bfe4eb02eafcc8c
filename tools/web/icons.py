#!/usr/bin/env python3
"""The web app's home-screen icons, drawn here (no image library needed):

    icons.py OUT_DIR SIZE [SIZE ...]

writes OUT_DIR/icon-SIZE.png for each size: the blue tool shaving its line through a row of dark
hairs on the skin of the road. Everything stands inside the middle four fifths, so a launcher that
cuts the icon to a circle or a rounded square (a "maskable" icon) keeps all of it.
"""

import math
import pathlib
import struct
import sys
import zlib

# The loading screen's skin, the road's shade of it, the tool's blue (the loading dots' lit one), its
# handle, and the hairs' brown.
SKIN = (250, 219, 199)
ROAD = (238, 186, 160)
TRAIL = (252, 232, 220)
BLUE = (51, 131, 245)
BLADE = (214, 232, 255)
HANDLE = (28, 44, 92)
HAIR = (62, 42, 34)


def rounded_box(px, py, cx, cy, hw, hh, r, angle):
    """Signed distance to a box of half sizes hw, hh and corner radius r, centred at cx, cy, turned."""
    c, s = math.cos(angle), math.sin(angle)
    x, y = px - cx, py - cy
    x, y = c * x + s * y, -s * x + c * y
    qx, qy = abs(x) - hw + r, abs(y) - hh + r
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - r


def capsule(px, py, ax, ay, bx, by, r):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy) - r


def shapes():
    """(colour, distance function, bounds) in units of the icon's side, from the back to the front."""
    items = []
    # The road: a band across the icon, rising to the right.
    road = -0.35
    items.append((ROAD, lambda x, y: abs((y - 0.5) * math.cos(road) - (x - 0.5) * math.sin(road)) - 0.2,
                  (0.0, 0.0, 1.0, 1.0)))
    # The shaved line behind the tool, along the road's middle.
    def along(t):
        return 0.5 + (t - 0.5), 0.5 + (t - 0.5) * math.tan(road)
    ax, ay = along(0.1)
    bx, by = along(0.5)
    items.append((TRAIL, lambda x, y: capsule(x, y, ax, ay, bx, by, 0.05), (0.0, 0.3, 0.7, 0.8)))
    # The hairs still standing ahead of it.
    for t in (0.62, 0.72, 0.82):
        hx, hy = along(t)
        items.append((HAIR, lambda x, y, hx=hx, hy=hy: capsule(x, y, hx + 0.01, hy + 0.02, hx - 0.015, hy - 0.09, 0.02),
                      (hx - 0.06, hy - 0.13, hx + 0.06, hy + 0.06)))
    # The tool: a handle reaching down to the left, the head across the line, its blade edge.
    hx, hy = along(0.5)
    items.append((HANDLE, lambda x, y: capsule(x, y, hx - 0.04, hy + 0.02, hx - 0.26, hy + 0.24, 0.05),
                  (hx - 0.33, hy - 0.05, hx + 0.03, hy + 0.31)))
    items.append((BLUE, lambda x, y: rounded_box(x, y, hx, hy, 0.07, 0.2, 0.06, road + 0.5),
                  (hx - 0.25, hy - 0.25, hx + 0.25, hy + 0.25)))
    items.append((BLADE, lambda x, y: rounded_box(x, y, hx + 0.045, hy - 0.02, 0.018, 0.17, 0.018, road + 0.5),
                  (hx - 0.2, hy - 0.25, hx + 0.25, hy + 0.25)))
    return items


def draw(size: int) -> bytes:
    pixels = [list(SKIN) for _ in range(size * size)]
    for colour, distance, (x0, y0, x1, y1) in shapes():
        for py in range(max(0, int(y0 * size)), min(size, int(math.ceil(y1 * size)) + 1)):
            for px in range(max(0, int(x0 * size)), min(size, int(math.ceil(x1 * size)) + 1)):
                d = distance((px + 0.5) / size, (py + 0.5) / size) * size  # in pixels
                cover = max(0.0, min(1.0, 0.5 - d))
                if cover > 0.0:
                    p = pixels[py * size + px]
                    for i in range(3):
                        p[i] = p[i] + (colour[i] - p[i]) * cover
    rows = b"".join(
        b"\x00" + bytes(int(round(v)) for px in range(size) for v in pixels[py * size + px])
        for py in range(size))
    return png(size, size, rows)


def png(width: int, height: int, rows: bytes) -> bytes:
    def chunk(kind: bytes, body: bytes) -> bytes:
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)  # 8-bit RGB
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


def main(argv: list) -> int:
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    out = pathlib.Path(argv[1])
    out.mkdir(parents=True, exist_ok=True)
    for size in (int(s) for s in argv[2:]):
        (out / f"icon-{size}.png").write_bytes(draw(size))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
