# The lift level's moves, sourced by world2level5_play.sh and the marathon
# (not a test itself: it does not end in .sh).
#
#   world2level5_moves SHOTS  the level played through; screenshots go to
#                         folder SHOTS
#   fire_out              the fire truck up to the fire, water on until it is
#                         out, then brake and water off
#   block_off [SHOT]      the swap sign to the lifter crane, the boom down and
#                         out, up to the block, the hook down onto it, the hook
#                         button, the boom up and in: the block hangs over the
#                         deck, the post sinks and the drum slides to the logs
#   lift_to_flag          to the lift's shaft, onto the deck the moment it is
#                         down, up with it and on to the flag, until the ring is full
fire_out() {
  cat <<STEPS
tap GasBtn
until-field TruckFire WorldLevel5TrcukFireControl.dir == 1 1
# The fire's body stops the truck where the jet reaches the flames.
until-field TruckFire Transform.position.x >= -10.5 20
tap WaterOnBtn
until-field ParitlceChilds Transform.childCount == 3 20
tap BreakBtn
tap WaterOffBtn
STEPS
}

block_off() {
  cat <<STEPS
tap SwapBtn
until-active LifterBtns 2
until-field "Main Camera" CameraSmoothFollow.target == "LifterCrane/CameraFocus" 1
press Joystick 1
move Joystick 1 0 1
until-field Reach Transform.localPosition.x >= 2.9 12
release 1
tap GasBtn
until-field picker Transform.position.x >= 11.3 15
tap BreakBtn
press RopeDownBtn 2
until-field PickerGlapping World2Level5HookGlapping.Catch == true 5
release 2
tap HookBtn
expect-field PickerGlapping World2Level5HookGlapping.Hook == 1
press RopeUpBtn 2
wait 1
release 2
press Joystick 1
move Joystick -1 1 1
until-field Boom Transform.rotation >= 69 5
until-field Reach Transform.localPosition.x <= 1.6 12
release 1
until-field Block1 Transform.position.y >= 1.6 2
STEPS
  [[ -z ${1:-} ]] || echo "screenshot $1"
  cat <<STEPS
# Off the button the post goes down and lets the drum go onto the dead fire.
until-field Post Transform.localPosition.y < 0 10
until-field RadioActiveDrum1 Transform.position.x < -5.5 20
STEPS
}

lift_to_flag() {
  cat <<STEPS
tap GasBtn
until-field LifterCrane Transform.position.x >= 11 20
tap BreakBtn
# The deck's next arrival at the road gives the whole ten seconds to board.
until-field Deck Transform.position.y > 1 30
until-field Deck Transform.position.y < -0.1 30
tap GasBtn
until-field LifterCrane Transform.position.x >= 15.9 10
tap BreakBtn
until-field Deck Transform.position.y > 3.8 30
tap GasBtn
until-field LifterCrane Transform.position.x >= 24.6 20
tap BreakBtn
until-field Radial Image.fillAmount >= 1 8
STEPS
}

world2level5_moves() {
  fire_out
  block_off "$1/world2level5_hook.png"
  lift_to_flag
}
