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
source "$(dirname "$0")/world1level1.bash"
world1level1_moves "$shots" >>"$tmp/play.txt"
play_finish 3 --hidden TruckBtn
