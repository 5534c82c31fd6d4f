#!/usr/bin/env bash
# Plays the second level as a child would, with level 1 already finished:
# from world selection into level 2, one finger raising the boom on the
# joystick while another taps gas, over the mound and the hill to the foot of
# the far bank, where the ring fills; then Next. Level 3 must then be open and
# the analytics log must hold the level's start, completion and Next events.
# Screenshots of the start, the drive and the completion are kept when
# TRUCKYARD_SHOTS names a folder.
set -euo pipefail
bin="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
shots="${TRUCKYARD_SHOTS:-$tmp}"
mkdir -p "$shots" "$tmp/data"
# The saved progress of a player who has finished level 1.
echo '{"level": 2}' >"$tmp/data/prefs.json"

cat >"$tmp/play.txt" <<SCRIPT
until-scene Selections 3
frames 2
tap World1Btn
until-scene SubSelection 3
frames 2
tap Level2Btn
until-scene World1Level2 6
until-active GasBtn 2
wait 1
screenshot $shots/world1level2_start.png
press Joystick 1
move Joystick 0 1 1
until-field Joystick VirtualJoyStick.armDir == -1 1
press GasBtn 2
release 2
until-field Loader LoaderControl.dir == 1 1
until-field Loader Transform.position.x >= 3 20
release 1
until-field Joystick VirtualJoyStick.armDir == 0 1
expect-field Boom CraneArmControl.motor.motorSpeed == 0
screenshot $shots/world1level2_drive.png
# The far bank is too slippery to climb: the loader stalls at its foot by the
# spot and the ring fills.
until-field Radial Image.fillAmount > 0 40
until-field Radial Image.fillAmount >= 1 8
until-active PauseBox 8
wait 0.4
screenshot $shots/world1level2_complete.png
dump $tmp/complete.json
tap CrossBtn
until-scene SubSelection 6
frames 2
dump $tmp/levels.json
SCRIPT

"$bin" --headless --scene Selections --data-dir "$tmp/data" --script "$tmp/play.txt" \
  --log-level warning --set consent.geography=other --set url.dryRun=1

python3 - "$tmp" <<'PY'
import json, sys
tmp = sys.argv[1]

def objects(name):
    return json.load(open(f"{tmp}/{name}.json"))["objects"]

def named(objs, name):
    return next(o for o in objs if o["name"] == name)

def component(obj, kind):
    return next(c for c in obj["components"] if c["type"] == kind)

done = objects("complete")
assert component(named(done, "PauseBox"), "Image")["fields"]["sprite"] == "popup/complete"
assert component(named(done, "CrossBtn"), "Image")["fields"]["sprite"] == "popup/next"

levels = objects("levels")
for k in range(1, 6):
    is_open = component(named(levels, f"Level{k}Btn"), "Button")["enabled"]
    assert is_open == (k <= 3), f"Level{k}Btn open={is_open} after finishing level 2"

events = []
for line in open(f"{tmp}/data/analytics.jsonl"):
    e = json.loads(line)
    del e["time"]
    events.append(e)
want = [
    {"kind": "progression", "status": "start",
     "names": ["World1Level2", "World1Level2_Scene_Start"], "score": 4},
    {"kind": "progression", "status": "complete",
     "names": ["World1Level2", "World1Level2_Scene_Complete"], "score": 4},
    {"kind": "design", "id": "World1Level2:NextBtn:4"},
]
found = [e for e in events if e in want]
if found != want:
    print("level events missing or out of order:", file=sys.stderr)
    for e in events:
        print("  ", json.dumps(e), file=sys.stderr)
    sys.exit(1)
print("world1level2_play: 1 passed, 0 failed")
PY
