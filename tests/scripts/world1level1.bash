# The moves of World1Level1, sourced by its playthrough and the marathon (not
# a test itself: it does not end in .sh): gas over the hills into the dip by
# the flag, brake while the ring fills.
#
#   world1level1_moves SHOTS    prints the script lines; screenshots go to folder SHOTS
world1level1_moves() {
  cat <<STEPS
tap GasBtn
until-field Truck Transform.position.x >= 10 20
screenshot $1/world1level1_drive.png
expect-active BreakBtn
expect-field Truck DumperControl.motorBack.motorSpeed != 0
# The flag post in the dip stops the truck by the spot, where the ring starts
# filling; brake there.
until-field Radial Image.fillAmount > 0 20
tap BreakBtn
until-field Truck DumperControl.motorBack.motorSpeed == 0 3
until-field Radial Image.fillAmount >= 1 8
STEPS
}
