#!/usr/bin/env bash
# Plays the second level as a child would, with level 1 already finished:
# from world selection into level 2, gas into the rocks at the foot of the
# mound, then one finger drags the stick up while the loader keeps pushing, so
# the bucket scoops a load and lifts it; the loader carries it over the mound
# and the hill to the foot of the far bank, where the ring fills; then Next.
# Level 3 must then be open and the analytics log must hold the level's start,
# completion and Next events. Screenshots of the start, the load in the
# raised bucket and the completion are kept when TRUCKYARD_SHOTS names a folder,
# at the screen size TRUCKYARD_SIZE names (2400x1080) if set.
set -euo pipefail
source "$(dirname "$0")/playthrough.bash"
# The saved progress of a player who has finished level 1.
play_open "$1" 1 2 '{"level": 2}'
source "$(dirname "$0")/world1level2.bash"
world1level2_moves "$shots" >>"$tmp/play.txt"
play_finish 4
