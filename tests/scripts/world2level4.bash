# The drum level's moves, sourced by world2level4_play.sh and
# world2level4_lost.sh (not a test itself: it does not end in .sh).
#
#   drum_pick DRUM FROM       the trolley over the drum, the hook down onto it,
#                             the hook button, up until the drum clears the deck
#   drum_set DRUM TO [SHOT]   across over the deck at trolley x TO, gently down
#                             until the drum stands on it, the hook button, up
#   drums_aboard_and_drive    both drums onto the truck, back to the truck and
#                             on to the flag, until the ring is full
#
# The stick's x decides the way, so runs left and right are told apart.
drum_pick() {
  local drum="$1" from="$2"
  cat <<STEPS
press Joystick 1
move Joystick -1 0 1
until-field Joystick World2Level4Virtual1JoyStick.RodDir == -1 1
until-field Trolley Transform.position.x <= $from 15
release 1
until-field Joystick World2Level4Virtual1JoyStick.RodDir == 0 1
press Joystick 1
move Joystick 0 -1 1
until-field Joystick World2Level4Virtual1JoyStick.RopeDir == 1 1
until-field PickerGlapping World2Level4HookGlapping.Catch == true 15
release 1
tap HookBtn
until-field PickerGlapping World2Level4HookGlapping.Hook == 1 1
press Joystick 1
move Joystick 0 1 1
until-field $drum Transform.position.y >= 2.1 15
release 1
STEPS
}

drum_set() {
  local drum="$1" to="$2" shot="${3:-}"
  cat <<STEPS
press Joystick 1
move Joystick 1 0 1
until-field Trolley Transform.position.x >= $to 15
release 1
STEPS
  [ -n "$shot" ] && echo "screenshot $shot"
  cat <<STEPS
press Joystick 1
move Joystick 0 -1 1
until-field Joystick World2Level4Virtual1JoyStick.RopeDir == 1 1
until-field $drum Transform.position.y <= 1.42 15
release 1
tap HookBtn
until-field PickerGlapping World2Level4HookGlapping.Hook == 0 1
press Joystick 1
move Joystick 0 1 1
until-field Picker Transform.position.y >= 3.2 15
release 1
STEPS
}

drums_aboard_and_drive() {
  local shot="${1:-}"
  cat <<STEPS
tap SwapBtn
until-active CraneBtns 2
until-field "Main Camera" CameraSmoothFollow.target == "TowerCrane/Trolley" 1
STEPS
  drum_pick DrumB 3.02
  drum_set DrumB 6.45 "$shot"
  drum_pick DrumA 1.82
  drum_set DrumA 5.58
  cat <<STEPS
expect-field BarA SpriteRenderer.size.x == 0.72
expect-field BarB SpriteRenderer.size.x == 0.72
tap SwapBtn
until-active TruckBtns 2
tap GasBtn
until-field Truck World2Level4Truck.dir == 1 1
until-field Truck Transform.position.x >= 19.55 40
tap BreakBtn
until-field Radial Image.fillAmount >= 1 15
STEPS
}
