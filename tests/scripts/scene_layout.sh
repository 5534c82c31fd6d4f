#!/usr/bin/env bash
# Fails when a scene, prefab or fixture file is not in the canonical layout.
# $1 is the game binary (the formatter is built next to it), $2 the source dir.
set -euo pipefail
tool="$(dirname "$1")/truckyard-scene-format"
src="$2"
set +e
listed="$("$tool" --check --skip-invalid "$src/scenes" "$src/prefabs" "$src/tests/fixtures" 2>/dev/null)"
rc=$?
set -e
if [ "$rc" = 0 ]; then
  echo "scene_layout: 1 passed, 0 failed"
  exit 0
fi
if [ "$rc" = 1 ]; then
  echo "These files are not in the scene file layout:" >&2
  while IFS= read -r f; do echo "  $f" >&2; done <<<"$listed"
  echo "Fix them with: $tool --skip-invalid $src/scenes $src/prefabs $src/tests/fixtures" >&2
else
  "$tool" --check --skip-invalid "$src/scenes" "$src/prefabs" "$src/tests/fixtures" >&2 || true
fi
echo "scene_layout: 0 passed, 1 failed"
exit 1
