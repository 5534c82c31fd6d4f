#!/usr/bin/env bash
# Plays the fire level as a child would, with levels 1 to 3 already finished:
# from world selection into level 4, gas; the first fire stops the truck,
# water on, and the jet puts the fire out; the truck drives on to the second
# and puts that out too, and the ring fills; then Next. Level 5 must then be
# open and the analytics log must hold the level's start, completion and
# Next events. Screenshots of the start, the water on a fire and the
# completion are kept when TRUCKYARD_SHOTS names a folder.
set -euo pipefail
source "$(dirname "$0")/playthrough.bash"
# The saved progress of a player who has finished level 3.
play_open "$1" 1 4 '{"level": 4}'
cat >>"$tmp/play.txt" <<SCRIPT
tap GasBtn
until-field TruckFire TrcukFireControl.dir == 1 1
# The first fire blocks the road: the truck waits in front of it.
until-field TruckFire Transform.position.x >= 2.5 20
tap WaterOnBtn
until-field Glow1 ParticleSystem.startColor.a < 0.5 10
screenshot $shots/world1level4_water.png
until-field ParitlceChilds Transform.childCount == 3 10
# Out: the truck drives on, the water still on, to the second fire.
until-field TruckFire Transform.position.x >= 12 20
until-field ParitlceChilds Transform.childCount == 6 30
until-field Radial Image.fillAmount >= 1 8
SCRIPT
play_finish 6 --hidden TruckBtn
