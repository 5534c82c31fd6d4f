#!/usr/bin/env bash
# Plays the third level of world 1 as a child would, with two levels done:
# from world selection into level 3, the swap sign to the tower crane, then
# for each box the stick sideways to run the trolley over it, down until the
# hook touches it, the hook button, up, sideways over a tray, down into it and
# the hook button again; the ring fills with both boxes in the trays; then
# Next. Level 4 must then be open and the analytics log must hold the level's
# start and completion. Screenshots of the start, a box on the hook and the
# completion are kept when TRUCKYARD_SHOTS names a folder.
set -euo pipefail
bin="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
shots="${TRUCKYARD_SHOTS:-$tmp}"
mkdir -p "$shots" "$tmp/data"
echo '{"level": 3}' >"$tmp/data/prefs.json"

source "$(dirname "$0")/crane.bash"

# One box from the ground at trolley x FROM into the tray at x TO.
carry() {
  local box="$1" from="$2" to="$3" shot="${4:-}"
  crane_pick Virtual1JoyStick HookGlapping "$from" "Picker Transform.position.y >= 2.8"
  crane_set Virtual1JoyStick HookGlapping "$to" "$box Transform.position.y <= 0.85" "$shot" \
    "$box SpriteRenderer.sortingOrder == 6 6" "Picker Transform.position.y >= 2.8"
}

{
  cat <<SCRIPT
until-scene Selections 3
frames 2
tap World1Btn
until-scene SubSelection 3
frames 2
tap Level3Btn
until-scene World1Level3 6
until-active GasBtn 2
expect-inactive CraneBtns
wait 1
screenshot $shots/world1level3_start.png
tap SwapBtn
until-active CraneBtns 2
expect-inactive LoaderBtns
until-field "Main Camera" CameraSmoothFollow.target == "TowerCrane/Trolley" 1
SCRIPT
  carry BoxBlue 3.62 5.28 "$shots/world1level3_hook.png"
  carry BoxRed 2.52 7.28
  cat <<SCRIPT
until-field Radial Image.fillAmount >= 1 6
until-active PauseBox 8
wait 0.4
screenshot $shots/world1level3_complete.png
dump $tmp/complete.json
tap CrossBtn
until-scene SubSelection 6
frames 2
dump $tmp/levels.json
SCRIPT
} >"$tmp/play.txt"

"$bin" --headless --scene Selections --data-dir "$tmp/data" --script "$tmp/play.txt" \
  --log-level warning --set consent.geography=other --set url.dryRun=1 2>"$tmp/err.txt" ||
  { cat "$tmp/err.txt" >&2; exit 1; }

python3 "$(dirname "$0")/level_done.py" "$tmp" World1Level3 3 5
