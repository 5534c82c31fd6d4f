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
cat >>"$tmp/play.txt" <<SCRIPT
expect-inactive TruckBtns
press GasBtn 2
release 2
until-field Loader World2Level1LoaderControl.dir == 1 1
# The bucket pushes into the rocks; the stick goes up while it pushes.
until-field Loader Transform.position.x >= 0.2 20
press Joystick 1
move Joystick 0 1 1
until-field Joystick World2Level1VirtualJoyStick.armDir == 1 1
until-field Boom LoaderArmControl.motor.motorSpeed == 40 1
until-field Loader Transform.position.x >= 4 20
release 1
until-field Boom LoaderArmControl.motor.motorSpeed == 0 1
screenshot $shots/world2level1_lift.png
# The truck across the road holds the loader short of the flag, the bucket
# over its box; the stick to the side tips the load in.
until-field Loader Transform.position.x >= 8.5 20
expect-field Radial Image.fillAmount == 0
press Joystick 1
move Joystick 1 0 1
until-field Joystick World2Level1VirtualJoyStick.jawDir == 1 1
until-field Bucket LoaderJawControl.motor.motorSpeed == 40 1
# The bucket tips right over and two rocks pour into the truck's box.
until-field Bucket Transform.rotation < -60 5
release 1
until-field Bucket LoaderJawControl.motor.motorSpeed == 0 1
until-field Rock1 Transform.position.y < 1.3 3
until-field Rock5 Transform.position.y < 1.3 3
expect-field Rock1 Transform.position.y > 0.8
expect-field Rock5 Transform.position.y > 0.8
screenshot $shots/world2level1_load.png
tap SwapBtn
until-active TruckBtns 2
expect-inactive LoaderBtns
until-field "Main Camera" CameraSmoothFollow.target == "TruckDumper" 1
tap GasBtn
until-field TruckDumper World2Level1TrcukDumperControl.dir == 1 1
# The truck passes the loader's stop by the flag; the loader follows to it
# and the ring fills.
until-field TruckDumper Transform.position.x >= 15.9 20
screenshot $shots/world2level1_swap.png
until-field Radial Image.fillAmount >= 1 10
# The loader stands by the flag; the truck has carried both rocks past it.
expect-field Loader Transform.position.x < 13.1
expect-field Rock1 Transform.position.x > 15.4
expect-field Rock1 Transform.position.y > 0.8
expect-field Rock5 Transform.position.x > 15.4
expect-field Rock5 Transform.position.y > 0.8
SCRIPT
play_finish 8
