# The moves of World2Level2, sourced by its playthrough and the marathon (not
# a test itself: it does not end in .sh): drill the rockfall away, lift the
# bit, swap and drive the filler to the wall.
#
#   world2level2_moves SHOTS    prints the script lines; screenshots go to folder SHOTS
world2level2_moves() {
  cat <<STEPS
expect-inactive FillerBtns
tap GasBtn
until-field DrillerCrane World2Level2Driller.dir == 1 1
until-field DrillerCrane Transform.position.x >= 1.1 8
tap BreakBtn
press Joystick 1
move Joystick 1 -1 1
press DrillBtn 2
until-field Cracks SpriteRenderer.color.a >= 0.4 20
screenshot $1/world2level2_drill.png
until-field Rockfall Transform.childCount <= 1 60
release 2
move Joystick 0 1 1
until-field Boom Transform.localRotation >= 25 5
release 1
screenshot $1/world2level2_cleared.png
tap SwapBtn
until-active FillerBtns 1
tap GasBtn
until-field CimentFiller World2Level2Filler.dir == 1 1
until-field Radial Image.fillAmount >= 1 30
STEPS
}
