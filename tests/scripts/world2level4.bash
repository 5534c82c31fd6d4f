# The drum level's moves, sourced by world2level4_play.sh and
# world2level4_lost.sh (not a test itself: it does not end in .sh).
#
#   drum_pick DRUM FROM       the trolley over the drum, the hook down onto it,
#                             the hook button, up until the drum clears the deck
#   drum_set DRUM TO [SHOT]   across over the deck at trolley x TO, gently down
#                             until the drum stands on it, the hook button, up
#   drums_aboard_and_drive [SHOT]
#                             both drums onto the truck, back to the truck and
#                             on to the flag, until the ring is full
#   world2level4_moves SHOTS  the level played through; screenshots go to
#                             folder SHOTS
source "$(dirname "${BASH_SOURCE[0]}")/crane.bash"

drum_pick() {
  crane_pick World2Level4Virtual1JoyStick World2Level4HookGlapping "$2" \
    "$1 Transform.position.y >= 2.1"
}

drum_set() {
  crane_set World2Level4Virtual1JoyStick World2Level4HookGlapping "$2" \
    "$1 Transform.position.y <= 1.42" "${3:-}" "" "Picker Transform.position.y >= 3.2"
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
expect-field BarA SpriteRenderer.size.x == 1.2
expect-field BarB SpriteRenderer.size.x == 1.2
tap SwapBtn
until-active TruckBtns 2
tap GasBtn
until-field Truck World2Level4Truck.dir == 1 1
until-field Truck Transform.position.x >= 19.55 40
tap BreakBtn
until-field Radial Image.fillAmount >= 1 15
STEPS
}

world2level4_moves() {
  drums_aboard_and_drive "$1/world2level4_hook.png"
}
