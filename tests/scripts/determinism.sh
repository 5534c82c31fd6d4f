#!/usr/bin/env bash
# Two separate headless runs of the same scene and script must leave every
# object in the same place, bit for bit, and the pile must have moved.
set -euo pipefail
bin="$1"
src="$2"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fixtures="$src/tests/fixtures"

cat >"$tmp/run.txt" <<SCRIPT
dump $tmp/start.json
$(grep -v '^#' "$fixtures/scripts/determinism.txt")
dump $tmp/end.json
SCRIPT

run() {
  "$bin" --headless --data-dir "$tmp/data-$1" --scenes-dir "$fixtures/scenes" --prefabs-dir "$fixtures/prefabs" \
    --scene DeterminismPile --script "$tmp/run.txt"
  mv "$tmp/start.json" "$tmp/start-$1.json"
  mv "$tmp/end.json" "$tmp/end-$1.json"
}
run a
run b

cmp "$tmp/start-a.json" "$tmp/start-b.json"
cmp "$tmp/end-a.json" "$tmp/end-b.json"
if cmp -s "$tmp/start-a.json" "$tmp/end-a.json"; then
  echo "nothing moved during the run" >&2
  exit 1
fi
grep -q '"scene": "DeterminismPile"' "$tmp/end-a.json"
echo "determinism: 1 passed, 0 failed"
