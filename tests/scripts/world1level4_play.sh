#!/usr/bin/env bash
# Plays the fire level as a child would, with levels 1 to 3 already finished:
# from world selection into level 4, water on and gas; the first fire stops
# the truck and the jet puts it out, the truck drives on to the second and
# puts that out too, and the ring fills; then Next. Level 5 must then be
# open and the analytics log must hold the level's start, completion and
# Next events. Screenshots of the start, the water on a fire and the
# completion are kept when TRUCKYARD_SHOTS names a folder.
set -euo pipefail
bin="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
shots="${TRUCKYARD_SHOTS:-$tmp}"
mkdir -p "$shots" "$tmp/data"
# The saved progress of a player who has finished level 3.
echo '{"level": 4}' >"$tmp/data/prefs.json"

cat >"$tmp/play.txt" <<SCRIPT
until-scene Selections 3
frames 2
tap World1Btn
until-scene SubSelection 3
frames 2
tap Level4Btn
until-scene World1Level4 6
until-active GasBtn 2
wait 1
screenshot $shots/world1level4_start.png
tap GasBtn
until-field TruckFire TrcukFireControl.dir == 1 1
# The first fire blocks the road: the truck waits in front of it.
until-field TruckFire Transform.position.x >= 2.5 20
tap WaterOnBtn
until-field Glow1 ParticleSystem.startColor.a < 0.5 10
screenshot $shots/world1level4_water.png
until-field ParitlceChilds Transform.childCount == 3 10
expect-field FireMobile1 GameObject.activeSelf == true
# Out: the truck drives on, the water still on, to the second fire.
until-field TruckFire Transform.position.x >= 12 20
until-field ParitlceChilds Transform.childCount == 6 30
until-field Radial Image.fillAmount >= 1 8
until-active PauseBox 8
wait 0.4
screenshot $shots/world1level4_complete.png
dump $tmp/complete.json
tap CrossBtn
until-scene SubSelection 6
frames 2
dump $tmp/levels.json
SCRIPT

"$bin" --headless --scene Selections --data-dir "$tmp/data" --script "$tmp/play.txt" \
  --log-level warning --set consent.geography=other --set url.dryRun=1

python3 "$(dirname "$0")/level_done.py" "$tmp" World1Level4 4 6 --hidden TruckBtn
