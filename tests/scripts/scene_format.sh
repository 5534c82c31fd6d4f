#!/usr/bin/env bash
# The scene file formatter on files of its own: --check lists what it would
# rewrite and changes nothing, a rewrite settles, folders stand for their
# .json files, and broken files stop it unless skipped.
set -euo pipefail
tool="$(dirname "$1")/truckyard-scene-format"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/scenes/deep"
printf '// note\n{"objects":[ {"name":"A"} ]}\n' >"$tmp/scenes/Loose.json"
printf '{"objects": [{"name": "B"}]}\n' >"$tmp/scenes/deep/Tidy.json"
printf '{"objects": [,]}\n' >"$tmp/Broken.json"
cp "$tmp/scenes/Loose.json" "$tmp/loose.orig"
fail() { echo "scene_format: $*" >&2; exit 1; }

set +e
listed="$("$tool" --check "$tmp/scenes")"; rc=$?
set -e
[ "$rc" = 1 ] || fail "--check exited $rc, not 1"
[ "$listed" = "$tmp/scenes/Loose.json" ] || fail "--check listed: $listed"
cmp -s "$tmp/scenes/Loose.json" "$tmp/loose.orig" || fail "--check changed a file"

"$tool" "$tmp/scenes" "$tmp/scenes/deep/Tidy.json"
[ "$(cat "$tmp/scenes/Loose.json")" = $'// note\n{"objects": [{"name": "A"}]}' ] || fail "rewrote to: $(cat "$tmp/scenes/Loose.json")"
"$tool" --check "$tmp/scenes" || fail "a rewritten file is not in the form"

set +e
err="$("$tool" --check "$tmp/Broken.json" 2>&1)"; rc=$?
set -e
[ "$rc" = 2 ] || fail "a broken file exited $rc, not 2"
[[ "$err" == *"Broken.json:1:14: expected a value"* ]] || fail "broken file message: $err"
"$tool" --check --skip-invalid "$tmp/Broken.json" "$tmp/scenes" 2>/dev/null || fail "--skip-invalid did not skip"

set +e
"$tool" --fly >/dev/null 2>&1; rc=$?
set -e
[ "$rc" = 2 ] || fail "an unknown option exited $rc, not 2"
echo "scene_format: 1 passed, 0 failed"
