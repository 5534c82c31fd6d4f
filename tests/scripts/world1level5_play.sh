#!/usr/bin/env bash
# Plays the stone-crushing level as a child would, with levels 1 to 4 already
# finished: from world selection into level 5, which starts at the crane up
# on the ledge: its boom lifts a little and its scoop tips the boulder down
# on the road; the swap sign to the dump truck, whose box tips its stones out
# on the road behind it before it drives away; the swap sign to the crusher,
# which drives over every stone until none is left and the ring fills; then
# Next. World 2's first level must then be open and the analytics log must
# hold the level's start, completion and Next events. Screenshots of the
# start, the crane, the tipping, a stone half ground down and the completion
# are kept when TRUCKYARD_SHOTS names a folder.
set -euo pipefail
source "$(dirname "$0")/playthrough.bash"
# The saved progress of a player who has finished level 4.
play_open "$1" 1 5 '{"level": 5}'
source "$(dirname "$0")/world1level5.bash"
world1level5_moves "$shots" >>"$tmp/play.txt"
play_finish 7
