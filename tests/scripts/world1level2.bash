# The moves of World1Level2, sourced by its playthrough and the marathon (not
# a test itself: it does not end in .sh): gas into the rocks, the stick up
# while the bucket pushes, the load carried to the far bank.
#
#   world1level2_moves SHOTS    prints the script lines; screenshots go to folder SHOTS
world1level2_moves() {
  cat <<STEPS
press GasBtn 2
release 2
until-field Loader LoaderControl.dir == 1 1
# The bucket pushes into the rocks; the stick goes up while it pushes.
until-field Loader Transform.position.x >= 0.6 20
press Joystick 1
move Joystick 0 1 1
until-field Joystick VirtualJoyStick.armDir == -1 1
until-field Boom CraneArmControl.motor.motorSpeed == -20 1
until-field Loader Transform.position.x >= 5 20
release 1
until-field Joystick VirtualJoyStick.armDir == 0 1
until-field Boom CraneArmControl.motor.motorSpeed == 0 1
screenshot $1/world1level2_load.png
# Three rocks ride in the raised bucket, and are still in it at the bank.
expect-field Rock1 Transform.position.y > 1.2
expect-field Rock5 Transform.position.y > 1.2
expect-field Rock6 Transform.position.y > 1.2
# The far bank is too slippery to climb: the loader stalls at its foot by the
# spot and the ring fills.
until-field Radial Image.fillAmount > 0 40
until-field Radial Image.fillAmount >= 1 8
expect-field Rock1 Transform.position.x > 19
expect-field Rock5 Transform.position.x > 19
expect-field Rock6 Transform.position.x > 19
STEPS
}
