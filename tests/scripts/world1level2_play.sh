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
cat >>"$tmp/play.txt" <<SCRIPT
press GasBtn 2
release 2
until-field Loader LoaderControl.dir == 1 1
# The bucket pushes into the rocks; the stick goes up while it pushes.
until-field Loader Transform.position.x >= 0.6 20
press Joystick 1
move Joystick 0 1 1
until-field Joystick VirtualJoyStick.armDir == -1 1
until-field Boom CraneArmControl.motor.motorSpeed == -20 1
until-field Loader Transform.position.x >= 5 20
release 1
until-field Joystick VirtualJoyStick.armDir == 0 1
until-field Boom CraneArmControl.motor.motorSpeed == 0 1
screenshot $shots/world1level2_load.png
# Three rocks ride in the raised bucket, and are still in it at the bank.
expect-field Rock1 Transform.position.y > 1.2
expect-field Rock5 Transform.position.y > 1.2
expect-field Rock6 Transform.position.y > 1.2
# The far bank is too slippery to climb: the loader stalls at its foot by the
# spot and the ring fills.
until-field Radial Image.fillAmount > 0 40
until-field Radial Image.fillAmount >= 1 8
expect-field Rock1 Transform.position.x > 19
expect-field Rock5 Transform.position.x > 19
expect-field Rock6 Transform.position.x > 19
SCRIPT
play_finish 4
