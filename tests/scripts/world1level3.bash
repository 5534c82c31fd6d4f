# The moves of World1Level3, sourced by its playthrough and the marathon (not
# a test itself: it does not end in .sh): the swap sign to the tower crane,
# then each box from the ground into a tray.
#
#   world1level3_moves SHOTS    prints the script lines; screenshots go to folder SHOTS
source "$(dirname "${BASH_SOURCE[0]}")/crane.bash"

# One box from the ground at trolley x FROM into the tray at x TO.
world1level3_carry() {
  local box="$1" from="$2" to="$3" shot="${4:-}"
  crane_pick Virtual1JoyStick HookGlapping "$from" "Picker Transform.position.y >= 2.8"
  crane_set Virtual1JoyStick HookGlapping "$to" "$box Transform.position.y <= 0.85" "$shot" \
    "$box SpriteRenderer.sortingOrder == 6 6" "Picker Transform.position.y >= 2.8"
}

world1level3_moves() {
  cat <<STEPS
expect-inactive CraneBtns
tap SwapBtn
until-active CraneBtns 2
expect-inactive LoaderBtns
until-field "Main Camera" CameraSmoothFollow.target == "TowerCrane/Trolley" 1
STEPS
  world1level3_carry BoxBlue 3.62 5.28 "$1/world1level3_hook.png"
  world1level3_carry BoxRed 2.52 7.28
  echo "until-field Radial Image.fillAmount >= 1 6"
}
