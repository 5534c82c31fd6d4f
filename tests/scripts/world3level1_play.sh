#!/usr/bin/env bash
# Works every machine and part of the World 3 yard, opened straight with
# --scene, as a finger would: the fire truck drives and brakes, its stick
# raises the turret (down) and then the nozzle on it (sideways), the jet goes
# on and off; the swap sign hands over to the fork lifter, which drives and
# raises its fork, and whose rod button raises the rod; then to the lifter,
# whose hook catches the container, whose rope winds it up and whose stick
# lifts both masts with the container hanging. Meanwhile the ride pad has
# climbed by itself, the four-axle truck the scene starts in gear has driven
# off, the low drum landed dented and whole and the high one went off, and
# the yard is still open. Screenshots go to TRUCKYARD_SHOTS if set.
set -euo pipefail
bin="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
shots="${TRUCKYARD_SHOTS:-$tmp}"
mkdir -p "$shots"

cat >"$tmp/run.txt" <<SCRIPT
until-active FireBtns 2
frames 2
expect-inactive ForkBtns
expect-inactive LifterBtns
screenshot $shots/world3level1_start.png
tap GasBtn
until-field TruckFire World3Level1TrcukFireControl.dir == 1 1
until-field TruckFire Transform.position.x >= -7 10
tap BreakBtn
until-field TruckFire World3Level1TrcukFireControl.ForBrack == 1 1
press Joystick 1
move Joystick 0 -1 1
until-field Joystick World3Level1Virtual5JoyStickFireTruck.ArmDirY == -1 1
until-field Turret World3Level1FireTruckArmRotate.motor.motorSpeed == -10 1
until-field Turret Transform.rotation > 15 5
expect-field Nozzle World3Level1FireTruckArm2Rotate.motor.motorSpeed == 0
move Joystick -1 0 1
until-field Joystick World3Level1Virtual5JoyStickFireTruck.ArmDirX == -1 1
until-field Nozzle World3Level1FireTruckArm2Rotate.motor.motorSpeed == -10 1
until-field Nozzle Transform.rotation > 35 5
release 1
until-field Nozzle World3Level1FireTruckArm2Rotate.motor.motorSpeed == 0 1
tap WaterOnBtn
until-field Spray ParticleSystem.emissionEnabled == true 1
wait 1
screenshot $shots/world3level1_water.png
tap WaterOffBtn
until-field Spray ParticleSystem.emissionEnabled == false 1
expect-field Mist ParticleSystem.emissionEnabled == false

tap SwapBtn
until-active ForkBtns 2
expect-inactive FireBtns
until-field "Main Camera" CameraSmoothFollow.target == "ForkLifter" 1
press ForkUp 1
until-field ForkStand World3Level1ForkStand.StandDir == -1 1
until-field ForkStand Transform.position.y > 0.55 5
release 1
until-field ForkStand World3Level1ForkStand.StandDir == 0 1
tap GasBtn
until-field ForkLifter World3Level1TrcukForkLifter.dir == 1 1
until-field ForkLifter Transform.position.x > 0.5 10
tap BreakBtn
expect-field RodPlate Transform.position.y < 0.2
tap RodBtn
until-field RodPit World3Level1Rod.Rerp == true 1
until-field RodPlate Transform.position.y > 1.7 10

tap SwapBtn
until-active LifterBtns 2
expect-inactive ForkBtns
until-field "Main Camera" CameraSmoothFollow.target == "Lifter" 1
until-field PickerGlapping World3Level1HookGlapping.Catch == true 2
tap HookBtn
until-field PickerGlapping World3Level1HookGlapping.Hook == 1 1
press RopeUpBtn 1
until-field Lifter World3Level1RopeControl.RopeDir == -1 1
until-field picker DistanceJoint2D.distance < 0.6 10
release 1
until-field Lifter World3Level1RopeControl.RopeDir == 0 1
press Joystick 1
move Joystick 1 0 1
until-field Joystick World3Level1Virtual5JoyStick.ArmDirX == -1 1
until-field Mast2 Transform.position.y > 2.8 10
release 1
until-field container Transform.position.y > 0.8 5
screenshot $shots/world3level1_lift.png
until-field PadPlate Transform.position.y > 2.4 20
until-field LifterTruck Transform.position.x > 32 20
expect-scene World3Level1
dump $tmp/end.json
SCRIPT

"$bin" --headless ${TRUCKYARD_SIZE:+--size "$TRUCKYARD_SIZE"} --scene World3Level1 \
  --data-dir "$tmp/data" --script "$tmp/run.txt" --log-level warning \
  --set consent.geography=other --set url.dryRun=1 2>"$tmp/err.txt" ||
  { cat "$tmp/err.txt" >&2; exit 1; }

# The drums: the low one dented but whole, the high one gone off; the yard
# stays open, since a drum here ends nothing.
python3 - "$tmp/end.json" <<'PY'
import json, sys
dump = json.load(open(sys.argv[1]))
objects = {o["path"]: o for o in dump["objects"]}
def bar(path):
    o = objects.get(path)
    if not o:
        return None
    return next(c["fields"]["size"][0] for c in o["components"] if c["type"] == "SpriteRenderer")
problems = []
low = bar("DrumLow/Health/BarLow")
if low is None or not 0.05 < low < 1.19:
    problems.append(f"the low drum's bar is {low}, not dented and whole")
if "DrumHigh" in objects:
    problems.append("the high drum did not go off")
if dump["scene"] != "World3Level1":
    problems.append(f"the scene is {dump['scene']}")
for p in problems:
    print("world3level1_play:", p, file=sys.stderr)
sys.exit(1 if problems else 0)
PY
echo "world3level1_play: 1 passed, 0 failed"
