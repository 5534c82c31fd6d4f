#!/usr/bin/env bash
# Plays the drum level as a child would, with the first three levels of
# world 2 finished: from world selection into level 9, the swap sign to the
# tower crane, each drum lifted gently onto the truck's deck without a knock
# (both health bars stay full), the swap sign back to the truck and gas to
# the flag, the brake there while the ring fills; then Next.
# Level 10 must then be open and the analytics log must hold the level's
# start and completion. Screenshots of the start, a drum on the hook and the
# completion are kept when TRUCKYARD_SHOTS names a folder.
set -euo pipefail
here="$(dirname "$0")"
source "$here/playthrough.bash"
source "$here/world2level4.bash"
play_open "$1" 2 9 '{"level": 9, "world2": 1}'
world2level4_moves "$shots" >>"$tmp/play.txt"
play_finish 11
