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
source "$(dirname "$0")/world1level4.bash"
world1level4_moves "$shots" >>"$tmp/play.txt"
play_finish 6 --hidden TruckBtn
