# A tower crane worked with its stick and hook button, sourced by the crane
# playthroughs (not a test itself: it does not end in .sh). Each prints
# script lines; STICK and HOOK are the level's joystick and hook classes, and
# the stick's x decides the way, so runs left and right are told apart.
#
#   crane_pick STICK HOOK FROM LIFTED
#       the trolley left to x FROM, the hook down until the picker catches,
#       the hook button, up until LIFTED ("OBJ FIELD OP VALUE")
#   crane_set STICK HOOK TO DOWN SHOT SETTLED UP
#       the trolley right to x TO, a screenshot to SHOT (if not empty), down
#       until DOWN, the hook button, until SETTLED (if not empty: "OBJ FIELD
#       OP VALUE TIMEOUT"), up until UP
crane_pick() {
  local stick="$1" hook="$2" from="$3" lifted="$4"
  cat <<STEPS
press Joystick 1
move Joystick -1 0 1
until-field Joystick $stick.RodDir == -1 1
until-field Trolley Transform.position.x <= $from 15
release 1
until-field Joystick $stick.RodDir == 0 1
press Joystick 1
move Joystick 0 -1 1
until-field Joystick $stick.RopeDir == 1 1
until-field PickerGlapping $hook.Catch == true 15
release 1
tap HookBtn
until-field PickerGlapping $hook.Hook == 1 1
press Joystick 1
move Joystick 0 1 1
until-field $lifted 15
release 1
STEPS
}

crane_set() {
  local stick="$1" hook="$2" to="$3" down="$4" shot="$5" settled="$6" up="$7"
  cat <<STEPS
press Joystick 1
move Joystick 1 0 1
until-field Trolley Transform.position.x >= $to 15
release 1
STEPS
  [ -z "$shot" ] || echo "screenshot $shot"
  cat <<STEPS
press Joystick 1
move Joystick 0 -1 1
until-field Joystick $stick.RopeDir == 1 1
until-field $down 15
release 1
tap HookBtn
until-field PickerGlapping $hook.Hook == 0 1
STEPS
  [ -z "$settled" ] || echo "until-field $settled"
  cat <<STEPS
press Joystick 1
move Joystick 0 1 1
until-field $up 15
release 1
STEPS
}
