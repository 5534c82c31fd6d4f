#!/usr/bin/env bash
# Plays the tow level as a child would, with the first two levels of world 2
# finished: from world selection into level 8, reverse up to the broken car
# until the hook touches it, the hook button, the arm up to lift its nose,
# gas to the garage, the arm down and the hook button again over the repair
# hollow, then off, while the let-go car rolls to the flag and the ring
# fills; then Next. Level 9 must then be open and the analytics log must hold
# the level's start and completion. Screenshots of the start, the tow and the
# completion are kept when TRUCKYARD_SHOTS names a folder.
set -euo pipefail
source "$(dirname "$0")/playthrough.bash"
play_open "$1" 2 8 '{"level": 8, "world2": 1}'
source "$(dirname "$0")/world2level3.bash"
world2level3_moves "$shots" >>"$tmp/play.txt"

play_finish 10
