#!/usr/bin/env bash
# Plays the first level as a child would: from world selection into level 1,
# gas over the hills into the dip by the flag, brake, wait for the ring and
# the completion popup, then Next. Nothing waits a fixed time except to let
# a picture settle. Level 2 must then be open and the
# analytics log must hold the level's start, completion and Next events.
# Screenshots of the start, the drive and the completion are kept when
# TRUCKYARD_SHOTS names a folder.
set -euo pipefail
bin="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
shots="${TRUCKYARD_SHOTS:-$tmp}"
mkdir -p "$shots"

cat >"$tmp/play.txt" <<SCRIPT
until-scene Selections 3
frames 2
tap World1Btn
until-scene SubSelection 3
frames 2
tap Level1Btn
until-scene World1Level1 6
until-active GasBtn 2
wait 1
screenshot $shots/world1level1_start.png
tap GasBtn
until-field Truck Transform.position.x >= 10 20
screenshot $shots/world1level1_drive.png
expect-active BreakBtn
expect-field Truck DumperControl.motorBack.motorSpeed != 0
# The flag post in the dip stops the truck by the spot, where the ring starts
# filling; brake there.
until-field Radial Image.fillAmount > 0 20
tap BreakBtn
until-field Truck DumperControl.motorBack.motorSpeed == 0 3
until-field Radial Image.fillAmount >= 1 8
until-active PauseBox 8
wait 0.4
screenshot $shots/world1level1_complete.png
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
assert not named(done, "TruckBtn")["activeSelf"], "drive buttons still shown on completion"

levels = objects("levels")
for k in range(1, 6):
    is_open = component(named(levels, f"Level{k}Btn"), "Button")["enabled"]
    assert is_open == (k <= 2), f"Level{k}Btn open={is_open} after finishing level 1"

events = []
for line in open(f"{tmp}/data/analytics.jsonl"):
    e = json.loads(line)
    del e["time"]
    events.append(e)
want = [
    {"kind": "progression", "status": "start",
     "names": ["World1Level1", "World1Level1_Scene_Start"], "score": 3},
    {"kind": "progression", "status": "complete",
     "names": ["World1Level1", "World1Level1_Scene_Complete"], "score": 3},
    {"kind": "design", "id": "World1Level1:NextBtn:3"},
]
found = [e for e in events if e in want]
if found != want:
    print("level events missing or out of order:", file=sys.stderr)
    for e in events:
        print("  ", json.dumps(e), file=sys.stderr)
    sys.exit(1)
print("world1level1_play: 1 passed, 0 failed")
PY
