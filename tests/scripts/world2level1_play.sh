#!/usr/bin/env bash
# Plays the first level of world 2 as a child would, with world 1 finished:
# from world selection into level 6, gas over the mound with the bucket
# pushing rocks, the stick up at the slippery ramp to lift the load over the
# truck's box and tip it in, the swap sign to drive the truck off with it,
# while the ring fills for the loader standing by the flag; then Next. Level 7
# must then be open and the analytics log must hold the level's start and
# completion. Screenshots of the start, the drive, the loading, the swap and
# the completion are kept when TRUCKYARD_SHOTS names a folder.
set -euo pipefail
source "$(dirname "$0")/playthrough.bash"
# The saved progress of a player who has finished world 1.
play_open "$1" 2 6 '{"level": 6, "world2": 1}'
cat >>"$tmp/play.txt" <<SCRIPT
expect-inactive TruckBtns
press GasBtn 2
release 2
until-field Loader World2Level1LoaderControl.dir == 1 1
until-field Loader Transform.position.x >= 8 20
screenshot $shots/world2level1_drive.png
# The bucket pushes into the slippery ramp and the loader stalls short of it.
until-field Loader Transform.position.x >= 10.3 20
wait 3
press Joystick 1
move Joystick 0 1 1
until-field Joystick World2Level1VirtualJoyStick.armDir == 1 1
until-field Boom LoaderArmControl.motor.motorSpeed == 40 1
wait 4
move Joystick 1 0 1
until-field Joystick World2Level1VirtualJoyStick.jawDir != 0 1
wait 2
release 1
until-field Joystick World2Level1VirtualJoyStick.armDir == 0 1
until-field Radial Image.fillAmount > 0 4
screenshot $shots/world2level1_load.png
tap SwapBtn
until-active TruckBtns 2
expect-inactive LoaderBtns
until-field "Main Camera" CameraSmoothFollow.target == "TruckDumper" 1
tap GasBtn
until-field TruckDumper World2Level1TrcukDumperControl.dir == 1 1
until-field TruckDumper Transform.position.x >= 15 10
screenshot $shots/world2level1_swap.png
until-field Radial Image.fillAmount >= 1 10
SCRIPT
play_finish 8
