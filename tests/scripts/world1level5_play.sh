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
cat >>"$tmp/play.txt" <<SCRIPT
expect-active CraneBtns
expect-inactive DumperBtns
expect-inactive CrusherBtns
press Joystick 1
move Joystick 0 1 1
until-field Boom World1Level5CraneArmControl.motor.motorSpeed == -20 1
wait 0.5
release 1
until-field Boom World1Level5CraneArmControl.motor.motorSpeed == 0 1
press JawOpen 2
until-field Jaw World1Level5CraneJawControl.jaw == 1 1
until-field Stone6 Transform.position.y < 1 8
release 2
screenshot $shots/world1level5_crane.png
tap SwapBtn
until-active DumperBtns 2
until-field "Main Camera" CameraSmoothFollow.target == "DumperTruck" 1
press DumperUp 2
until-field DumperTruck World1Level5CraneDumperBoxControl.Dumper == 1 1
until-field DumperBox Transform.localRotation >= 45 8
release 2
until-field Stone3 Transform.position.y < 0.5 6
screenshot $shots/world1level5_tip.png
# Driving off lets the last stones slide out.
tap GasBtn
until-field DumperTruck World1Level5TrcukDumperControl.dir == 1 1
until-field DumperTruck Transform.position.x >= 4 10
until-field Stone5 Transform.position.y < 0.5 6
tap BreakBtn
tap SwapBtn
until-active CrusherBtns 2
until-field "Main Camera" CameraSmoothFollow.target == "CrusherTruck/CameraFocus" 1
tap GasBtn
until-field CrusherTruck TrcukCrushControl.dir == 1 1
# The roller on the first stone, half ground down.
until-field Stone1 Transform.localScale.x <= 0.45 30
screenshot $shots/world1level5_crush.png
until-field Sones Transform.childCount == 0 40
until-field Radial Image.fillAmount >= 1 8
SCRIPT
play_finish 7
