#!/usr/bin/env bash
# The game opens a real window (under a virtual X display) and draws into it.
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
