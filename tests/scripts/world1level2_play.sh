#!/usr/bin/env bash
# Plays the second level as a child would, with level 1 already finished:
# from world selection into level 2, one finger raising the boom on the
# joystick while another taps gas, over the mound and the hill to the foot of
# the far bank, where the ring fills; then Next. Level 3 must then be open and
# the analytics log must hold the level's start, completion and Next events.
# Screenshots of the start, the drive and the completion are kept when
# TRUCKYARD_SHOTS names a folder.
set -euo pipefail
source "$(dirname "$0")/playthrough.bash"
# The saved progress of a player who has finished level 1.
play_open "$1" 1 2 '{"level": 2}'
cat >>"$tmp/play.txt" <<SCRIPT
press Joystick 1
move Joystick 0 1 1
until-field Joystick VirtualJoyStick.armDir == -1 1
press GasBtn 2
release 2
until-field Loader LoaderControl.dir == 1 1
until-field Loader Transform.position.x >= 3 20
release 1
until-field Joystick VirtualJoyStick.armDir == 0 1
expect-field Boom CraneArmControl.motor.motorSpeed == 0
screenshot $shots/world1level2_drive.png
# The far bank is too slippery to climb: the loader stalls at its foot by the
# spot and the ring fills.
until-field Radial Image.fillAmount > 0 40
until-field Radial Image.fillAmount >= 1 8
SCRIPT
play_finish 4
