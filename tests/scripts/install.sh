#!/usr/bin/env bash
# The game installs with `cmake --install` and runs from where it was put,
# reading its data from the installed share/truckyard, not from the source
# tree it was built from.
set -euo pipefail
bin="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
cmake --install "$(dirname "$bin")" --prefix "$tmp/prefix" >/dev/null
game="$tmp/prefix/bin/truckyard"
test -x "$game"
for d in assets scenes prefabs; do test -d "$tmp/prefix/share/truckyard/$d"; done
"$game" --headless --scene MainMenu --frames 2 --data-dir "$tmp/data" --log-level debug \
  --screenshot "$tmp/menu.png" 2>"$tmp/log"
grep -q "data from $tmp/prefix/share/truckyard\$" "$tmp/log" ||
  { echo "the installed game did not read its installed data:"; grep "data from" "$tmp/log"; exit 1; }
test -s "$tmp/menu.png"
echo "install: 1 passed, 0 failed"
