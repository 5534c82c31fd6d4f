# The moves of World1Level5, sourced by its playthrough and the marathon (not
# a test itself: it does not end in .sh): the crane tips its boulder down, the
# dump truck its stones, the crusher grinds them all.
#
#   world1level5_moves SHOTS    prints the script lines; screenshots go to folder SHOTS
world1level5_moves() {
  cat <<STEPS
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
screenshot $1/world1level5_crane.png
tap SwapBtn
until-active DumperBtns 2
until-field "Main Camera" CameraSmoothFollow.target == "DumperTruck" 1
press DumperUp 2
until-field DumperTruck World1Level5CraneDumperBoxControl.Dumper == 1 1
until-field DumperBox Transform.localRotation >= 45 8
release 2
until-field Stone3 Transform.position.y < 0.5 6
screenshot $1/world1level5_tip.png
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
screenshot $1/world1level5_crush.png
until-field Sones Transform.childCount == 0 40
until-field Radial Image.fillAmount >= 1 8
STEPS
}
