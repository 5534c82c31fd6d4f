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
source "$(dirname "$0")/playthrough.bash"
source "$(dirname "$0")/world1level3.bash"
play_open "$1" 1 3 '{"level": 3}'
world1level3_moves "$shots" >>"$tmp/play.txt"
play_finish 5
