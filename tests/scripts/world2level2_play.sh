#!/usr/bin/env bash
# Plays the drilling level as a child would, with the first level of world 2
# finished: from world selection into level 7, gas to the end of the bridge,
# the joystick pushed down and forward to lower the bit onto the rockfall
# while the drill button is held, until every stone is dust, and up to lift
# the bit out of the road; then the swap sign and gas for the cement filler, which drives under the bridge to the
# building site's wall by the flag while the ring fills; then Next. Level 8
# must then be open and the analytics log must hold the level's start and
# completion. Screenshots of the start, a stone cracking, the cleared road
# and the completion are kept when TRUCKYARD_SHOTS names a folder.
set -euo pipefail
source "$(dirname "$0")/playthrough.bash"
play_open "$1" 2 7 '{"level": 7, "world2": 1}'
source "$(dirname "$0")/world2level2.bash"
world2level2_moves "$shots" >>"$tmp/play.txt"

play_finish 9
