# The moves of World1Level4, sourced by its playthrough and the marathon (not
# a test itself: it does not end in .sh): gas to the first fire, water on, on
# to the second, until both are out.
#
#   world1level4_moves SHOTS    prints the script lines; screenshots go to folder SHOTS
world1level4_moves() {
  cat <<STEPS
tap GasBtn
until-field TruckFire TrcukFireControl.dir == 1 1
# The first fire blocks the road: the truck waits in front of it.
until-field TruckFire Transform.position.x >= 2.5 20
tap WaterOnBtn
until-field Glow1 ParticleSystem.startColor.a < 0.5 10
screenshot $1/world1level4_water.png
until-field ParitlceChilds Transform.childCount == 3 10
# Out: the truck drives on, the water still on, to the second fire.
until-field TruckFire Transform.position.x >= 12 20
until-field ParitlceChilds Transform.childCount == 6 30
until-field Radial Image.fillAmount >= 1 8
STEPS
}
