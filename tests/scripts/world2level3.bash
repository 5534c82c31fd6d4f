# The moves of World2Level3, sourced by its playthrough and the marathon (not
# a test itself: it does not end in .sh): hook the broken car, tow it to the
# garage and let it go there.
#
#   world2level3_moves SHOTS    prints the script lines; screenshots go to folder SHOTS
world2level3_moves() {
  cat <<STEPS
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
screenshot $1/world2level3_tow.png
until-field Car Transform.position.x >= 15.4 20
tap BreakBtn
press ArmDown 1
until-field Arm Transform.localRotation >= 15 5
release 1
tap HookBtn
until-field PickerGlapping World2Level3HookGlapping.Hook == 0 1
tap GasBtn
until-field Radial Image.fillAmount >= 1 15
STEPS
}
