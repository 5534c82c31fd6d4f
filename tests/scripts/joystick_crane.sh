#!/usr/bin/env bash
# A boom and a jaw wired to one joystick in a scene file, worked by a
# scripted finger: the outputs show as fields, the boom turns to its limit
# and everything holds once the finger lifts.
set -euo pipefail
bin="$1"
src="$2"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fixtures="$src/tests/fixtures"

cat >"$tmp/run.txt" <<'SCRIPT'
press Stick 1
drag Stick 0 1 1
until-field Stick VirtualJoyStick.armDir == -1 1
expect-field Stick VirtualJoyStick.jawDir == 0
wait 3
expect-field Arm HingeJoint2D.motor.motorSpeed == -20
expect-field Arm Transform.rotation > 29
expect-field Arm Transform.rotation < 31
drag Stick 1 0.1 1
until-field Jaw HingeJoint2D.motor.motorSpeed == -40 1
expect-field Stick VirtualJoyStick.armDir == -1
release 1
until-field Stick VirtualJoyStick.armDir == 0 1
wait 0.2
expect-field Stick VirtualJoyStick.jawDir == 0
expect-field Arm HingeJoint2D.motor.motorSpeed == 0
expect-field Jaw HingeJoint2D.motor.motorSpeed == 0
expect-field Arm Transform.rotation > 29
SCRIPT

"$bin" --headless --data-dir "$tmp/data" --scenes-dir "$fixtures/scenes" --prefabs-dir "$fixtures/prefabs" \
  --scene JoystickCrane --script "$tmp/run.txt" --screenshot "${JOYSTICK_SHOT:-$tmp/shot.png}"
echo "joystick_crane: 1 passed, 0 failed"
