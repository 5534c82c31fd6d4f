#!/usr/bin/env bash
# Plays the first level as a child would: from world selection into level 1,
# gas over the hills into the dip by the flag, brake, wait for the ring and
# the completion popup, then Next. Nothing waits a fixed time except to let
# a picture settle. Level 2 must then be open and the
# analytics log must hold the level's start, completion and Next events.
# Screenshots of the start, the drive and the completion are kept when
# TRUCKYARD_SHOTS names a folder.
set -euo pipefail
bin="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
shots="${TRUCKYARD_SHOTS:-$tmp}"
mkdir -p "$shots"

cat >"$tmp/play.txt" <<SCRIPT
until-scene Selections 3
frames 2
tap World1Btn
until-scene SubSelection 3
frames 2
tap Level1Btn
until-scene World1Level1 6
until-active GasBtn 2
wait 1
screenshot $shots/world1level1_start.png
tap GasBtn
until-field Truck Transform.position.x >= 10 20
screenshot $shots/world1level1_drive.png
expect-active BreakBtn
expect-field Truck DumperControl.motorBack.motorSpeed != 0
# The flag post in the dip stops the truck by the spot, where the ring starts
# filling; brake there.
until-field Radial Image.fillAmount > 0 20
tap BreakBtn
until-field Truck DumperControl.motorBack.motorSpeed == 0 3
until-field Radial Image.fillAmount >= 1 8
until-active PauseBox 8
wait 0.4
screenshot $shots/world1level1_complete.png
dump $tmp/complete.json
tap CrossBtn
until-scene SubSelection 6
frames 2
dump $tmp/levels.json
SCRIPT

"$bin" --headless --scene Selections --data-dir "$tmp/data" --script "$tmp/play.txt" \
  --log-level warning --set consent.geography=other --set url.dryRun=1

python3 "$(dirname "$0")/level_done.py" "$tmp" World1Level1 1 3 --hidden TruckBtn
