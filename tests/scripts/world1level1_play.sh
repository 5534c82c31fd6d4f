#!/usr/bin/env bash
# Plays the first level as a child would: from world selection into level 1,
# gas over the hills into the dip by the flag, brake, wait for the ring and
# the completion popup, then Next. Nothing waits a fixed time except to let
# a picture settle. Level 2 must then be open and the
# analytics log must hold the level's start, completion and Next events.
# Screenshots of the start, the drive and the completion are kept when
# TRUCKYARD_SHOTS names a folder.
set -euo pipefail
source "$(dirname "$0")/playthrough.bash"
play_open "$1" 1 1
cat >>"$tmp/play.txt" <<SCRIPT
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
SCRIPT
play_finish 3 --hidden TruckBtn
