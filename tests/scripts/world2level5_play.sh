#!/usr/bin/env bash
# Plays the lift level, the last one, as a child would, with the first four
# levels of world 2 finished: from world selection into level 10, the fire
# truck puts the fire out, the swap sign to the lifter crane, which lifts the
# block off the button (the drum slides harmlessly onto the dead fire), rides
# the lift up and drives to the flag, where the ring fills; then Next, which
# leads back to the level selection with every level open. The analytics log
# must hold the level's start and completion. Screenshots of the start, the
# block on the hook and the completion are kept when TRUCKYARD_SHOTS names a folder.
set -euo pipefail
here="$(dirname "$0")"
source "$here/playthrough.bash"
source "$here/world2level5.bash"
play_open "$1" 2 10 '{"level": 10, "world2": 1}'
world2level5_moves "$shots" >>"$tmp/play.txt"
play_finish 12 --hidden LifterBtns
