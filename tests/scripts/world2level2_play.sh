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
cat >>"$tmp/play.txt" <<SCRIPT
expect-inactive FillerBtns
tap GasBtn
until-field DrillerCrane World2Level2Driller.dir == 1 1
until-field DrillerCrane Transform.position.x >= 1.1 8
tap BreakBtn
press Joystick 1
move Joystick 1 -1 1
press DrillBtn 2
until-field Cracks SpriteRenderer.color.a >= 0.4 20
screenshot $shots/world2level2_drill.png
until-field Rockfall Transform.childCount <= 1 60
release 2
move Joystick 0 1 1
until-field Boom Transform.localRotation >= 25 5
release 1
screenshot $shots/world2level2_cleared.png
tap SwapBtn
until-active FillerBtns 1
tap GasBtn
until-field CimentFiller World2Level2Filler.dir == 1 1
until-field Radial Image.fillAmount >= 1 30
SCRIPT

play_finish 9
