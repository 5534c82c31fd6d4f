#!/usr/bin/env bash
# Plays the tow level as a child would, with the first two levels of world 2
# finished: from world selection into level 8, reverse up to the broken car
# until the hook touches it, the hook button, the arm up to lift its nose,
# gas to the garage, the arm down and the hook button again over the repair
# hollow, then off, while the let-go car rolls to the flag and the ring
# fills; then Next. Level 9 must then be open and the analytics log must hold
# the level's start and completion. Screenshots of the start, the tow and the
# completion are kept when TRUCKYARD_SHOTS names a folder.
set -euo pipefail
source "$(dirname "$0")/playthrough.bash"
play_open "$1" 2 8 '{"level": 8, "world2": 1}'
cat >>"$tmp/play.txt" <<SCRIPT
tap RevBtn
until-field TowTruck World2Level3TowTruckControl.dir == -1 1
until-field PickerGlapping World2Level3HookGlapping.Catch == true 15
tap BreakBtn
tap HookBtn
until-field PickerGlapping World2Level3HookGlapping.Hook == 1 1
press ArmUp 1
until-field Arm Transform.localRotation <= 0 5
release 1
tap GasBtn
until-field TowTruck World2Level3TowTruckControl.dir == 1 1
until-field Car Transform.position.x >= 6 20
screenshot $shots/world2level3_tow.png
until-field Car Transform.position.x >= 15.4 20
tap BreakBtn
press ArmDown 1
until-field Arm Transform.localRotation >= 15 5
release 1
tap HookBtn
until-field PickerGlapping World2Level3HookGlapping.Hook == 0 1
tap GasBtn
until-field Radial Image.fillAmount >= 1 15
SCRIPT

play_finish 10
