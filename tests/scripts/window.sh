#!/usr/bin/env bash
# The game opens a real window (under a virtual X display) and draws into it,
# and the window shows exactly the frame drawn.
set -euo pipefail
bin="$1"
src="$2"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
if ! command -v xvfb-run >/dev/null; then
  echo "xvfb-run is missing: run scripts/install-deps" >&2
  exit 1
fi
SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1280x720x24" \
  "$bin" --scene Fixture --frames 30 --data-dir "$tmp/data" --screenshot "$tmp/window.png" \
  --log-level warning
python3 - "$tmp/window.png" <<'PY'
import sys, zlib, struct
data = open(sys.argv[1], "rb").read()
assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
w, h = struct.unpack(">II", data[16:24])
assert (w, h) == (1280, 720), f"window picture is {w}x{h}"
# Decode enough to see more than one colour: the picture is not blank.
idat = b""
pos = 8
while pos < len(data):
    n, kind = struct.unpack(">I4s", data[pos:pos + 8])
    if kind == b"IDAT":
        idat += data[pos + 8:pos + 8 + n]
    pos += 12 + n
raw = zlib.decompress(idat)
assert len(set(raw)) > 32, "window picture looks blank"
print("window: 1 passed, 0 failed")
PY

# What a software window shows is the frame the game drew, pixel for pixel:
# a still scene (sky, terrain, a sprite) is drawn in a window on a virtual X
# display whose screen is kept in a file, and the screen is compared with the
# game's own screenshot of the frame.
mkdir -p "$tmp/scenes" "$tmp/fb"
cat >"$tmp/scenes/Still.json" <<'JSON'
{
  "objects": [
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 1, -10],
      "components": [{"type": "Camera", "orthographicSize": 4, "backgroundColor": "#8fd3f7"}]},
    {"name": "Cloud", "position": [2, 3],
      "components": [
        {"type": "SpriteRenderer", "sprite": "world/cloud", "size": [3, 1.65], "sortingOrder": -5,
          "color": [1, 1, 1, 0.8]}]},
    {"name": "Ground",
      "components": [
        {"type": "Terrain", "sortingOrder": 2, "points": [[-12, 0], [12, 0]],
          "hills": [{"x": -2, "width": 6, "height": 1.5}]}]}
  ]
}
JSON
printf 'frames 5\nscreenshot %s\nwait 600\n' "$tmp/frame.png" >"$tmp/script.txt"
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software
export SDL_FRAMEBUFFER_ACCELERATION=0 SDL_RENDER_VSYNC=0
export BIN="$bin" TMPD="$tmp"
xvfb-run -a -s "-screen 0 1280x720x24 -fbdir $tmp/fb" bash -c '
  "$BIN" --scenes-dir "$TMPD/scenes" --scene Still --script "$TMPD/script.txt" \
    --data-dir "$TMPD/data" --log-level warning &
  game=$!
  for _ in $(seq 200); do [ -s "$TMPD/frame.png" ] && break; sleep 0.1; done
  sleep 1  # the same still frame, presented again
  cp "$TMPD/fb/Xvfb_screen0" "$TMPD/screen.xwd"
  kill "$game"
  wait "$game" || true'
python3 - "$tmp/frame.png" "$tmp/screen.xwd" <<'PY'
import struct, sys, zlib

def png_rgb(path):
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat = 8, b""
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            w, h, depth, ctype = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and ctype in (2, 6), f"PNG kind {depth}/{ctype}"
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    bpp = 4 if ctype == 6 else 3
    raw, stride = zlib.decompress(idat), w * bpp
    rows, prev = [], bytearray(stride)
    for y in range(h):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b, c = prev[i], prev[i - bpp] if i >= bpp else 0
            if f == 1: line[i] = (line[i] + a) & 255
            elif f == 2: line[i] = (line[i] + b) & 255
            elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return w, h, [bytes(r[i] for i in range(len(r)) if i % bpp < 3) for r in rows]

def xwd_rgb(path, w, h):
    d = open(path, "rb").read()
    f = struct.unpack(">25I", d[:100])
    header, bpp, stride, colours = f[0], f[11], f[12], f[19]
    assert bpp == 32, f"screen has {bpp} bits a pixel"
    order = "<" if f[7] == 0 else ">"
    masks = f[14:17]  # red, green, blue
    off = header + colours * 12
    rows = []
    for y in range(h):
        px = struct.unpack(order + "%dI" % w, d[off + y * stride:off + y * stride + w * 4])
        out = bytearray()
        for p in px:
            for m in masks:
                out.append((p & m) >> ((m & -m).bit_length() - 1))
        rows.append(bytes(out))
    return rows

w, h, frame = png_rgb(sys.argv[1])
assert (w, h) == (1280, 720), f"frame is {w}x{h}"
screen = xwd_rgb(sys.argv[2], w, h)
bad = [y for y in range(h) if frame[y] != screen[y]]
assert not bad, f"{len(bad)} rows of the window differ from the frame, the first {bad[0]}"
assert len(set(b"".join(frame))) > 32, "the frame looks blank"
print("window pixels: 1 passed, 0 failed")
PY
