# The moves of World2Level1, sourced by its playthrough and the marathon (not
# a test itself: it does not end in .sh): scoop the rocks, tip them into the
# truck, swap and drive the truck past the flag.
#
#   world2level1_moves SHOTS    prints the script lines; screenshots go to folder SHOTS
world2level1_moves() {
  cat <<STEPS
expect-inactive TruckBtns
press GasBtn 2
release 2
until-field Loader World2Level1LoaderControl.dir == 1 1
# At the rocks a nudge of the stick lifts the bucket's lip off the pile, so
# the loader pushes on even where it had stood against the settled rocks;
# the stick goes up for good while the bucket pushes into them.
until-field Loader Transform.position.x >= -0.9 20
press Joystick 1
move Joystick 0 1 1
until-field Bucket Transform.rotation >= 6 2
release 1
until-field Boom LoaderArmControl.motor.motorSpeed == 0 1
until-field Loader Transform.position.x >= 0.2 20
press Joystick 1
move Joystick 0 1 1
until-field Joystick World2Level1VirtualJoyStick.armDir == 1 1
until-field Boom LoaderArmControl.motor.motorSpeed == 40 1
until-field Loader Transform.position.x >= 4 20
release 1
until-field Boom LoaderArmControl.motor.motorSpeed == 0 1
screenshot $1/world2level1_lift.png
# The truck across the road holds the loader short of the flag, the bucket
# over its box; the stick to the side tips the load in.
until-field Loader Transform.position.x >= 8.5 20
expect-field Radial Image.fillAmount == 0
press Joystick 1
move Joystick 1 0 1
until-field Joystick World2Level1VirtualJoyStick.jawDir == 1 1
until-field Bucket LoaderJawControl.motor.motorSpeed == 40 1
# The bucket tips right over and two rocks pour into the truck's box.
until-field Bucket Transform.rotation < -60 5
release 1
until-field Bucket LoaderJawControl.motor.motorSpeed == 0 1
until-field Rock1 Transform.position.y < 1.3 3
until-field Rock5 Transform.position.y < 1.3 3
expect-field Rock1 Transform.position.y > 0.8
expect-field Rock5 Transform.position.y > 0.8
screenshot $1/world2level1_load.png
tap SwapBtn
until-active TruckBtns 2
expect-inactive LoaderBtns
until-field "Main Camera" CameraSmoothFollow.target == "TruckDumper" 1
tap GasBtn
until-field TruckDumper World2Level1TrcukDumperControl.dir == 1 1
# The truck passes the loader's stop by the flag; the loader follows to it
# and the ring fills.
until-field TruckDumper Transform.position.x >= 15.9 20
screenshot $1/world2level1_swap.png
until-field Radial Image.fillAmount >= 1 10
# The loader stands by the flag; the truck has carried both rocks past it.
expect-field Loader Transform.position.x < 13.1
expect-field Rock1 Transform.position.x > 15.4
expect-field Rock1 Transform.position.y > 0.8
expect-field Rock5 Transform.position.x > 15.4
expect-field Rock5 Transform.position.y > 0.8
STEPS
}
