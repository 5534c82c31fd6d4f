#!/usr/bin/env bash
# Plays the first level of world 2 as a child would, with world 1 finished:
# from world selection into level 6, gas into the rocks at the foot of the
# mound and the stick up while the bucket pushes, which scoops a load and
# lifts it; the loader drives on until the truck that stands across the road
# holds it, with the raised bucket over the truck's box; the stick to the side
# tips the load into the box. The swap sign hands over to the truck, which
# drives its load away past the flag and so opens the road; the loader, still
# in gear, follows to the flag, where a stop that only the loader meets holds
# it while the ring fills; then Next. Level 7 must then be open and the
# analytics log must hold the level's start and completion. Screenshots of the
# start, the load in the raised bucket, the rocks in the truck, the truck
# driving them away and the completion are kept when TRUCKYARD_SHOTS names a
# folder, at the screen size TRUCKYARD_SIZE names (2400x1080) if set.
set -euo pipefail
source "$(dirname "$0")/playthrough.bash"
# The saved progress of a player who has finished world 1.
play_open "$1" 2 6 '{"level": 6, "world2": 1}'
source "$(dirname "$0")/world2level1.bash"
world2level1_moves "$shots" >>"$tmp/play.txt"
play_finish 8
