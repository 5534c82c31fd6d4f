#!/usr/bin/env bash
# A fresh start walks the whole menu path and back, as a child would tap it:
# start-up and its consent dialog (yes, past the grown-ups gate), the main
# menu, world selection, level selection and back again. The analytics log
# must then hold exactly the events of that walk, in order, and the locks
# must show a fresh install.
set -euo pipefail
bin="$1"
source "$(dirname "$0")/playthrough.bash"
scratch_dir

# Yes shares data: a grown-up passes the gate by reading its number.
cat >"$tmp/walk.txt" <<SCRIPT
$(menu_to_levels 1 first)
frames 2
dump $tmp/levels.json
$(menu_back)
SCRIPT

"$bin" --headless --data-dir "$tmp/data" --script "$tmp/walk.txt" --log-level warning \
  --set url.dryRun=1

python3 - "$tmp" <<'PY'
import json, sys
tmp = sys.argv[1]
events = []
for line in open(f"{tmp}/data/analytics.jsonl"):
    e = json.loads(line)
    assert "time" in e, f"no time stamp in {line!r}"
    del e["time"]
    events.append(e)

def start(score, *names):
    return {"kind": "progression", "status": "start", "names": list(names), "score": score}

def design(id):
    return {"kind": "design", "id": id}

expected = [
    start(0, "MainMenu"),
    design("MainMenu:Play_Button:0"),
    start(1, "Selection_Scene", "Selection_Scene_Start"),
    design("Selection_Scene:World_Level_Number1:1"),
    start(2, "Sub_Selection_Scene", "Sub_Selection_Scene_Start"),
    start(1, "Selection_Scene", "Selection_Scene_Start"),
    start(0, "MainMenu"),
]
if events != expected:
    print("analytics log differs from the walk:", file=sys.stderr)
    for e in events:
        print("  ", json.dumps(e), file=sys.stderr)
    sys.exit(1)

def objects(name):
    return json.load(open(f"{tmp}/{name}.json"))["objects"]

def named(objs, name):
    return next(o for o in objs if o["name"] == name)

def component(obj, kind):
    return next(c for c in obj["components"] if c["type"] == kind)

def lock_alpha(objs, button):
    # The lock overlay is the button's first child.
    path = named(objs, button)["path"] + "/"
    lock = next(o for o in objs if o["path"].startswith(path))
    return component(lock, "Image")["fields"]["color"][3]

world = objects("selections")
assert not component(named(world, "World2Btn"), "Button")["enabled"], "World 2 open on a fresh install"
assert not component(named(world, "World2Btn"), "Animator")["enabled"]
assert lock_alpha(world, "World2Btn") == 1

levels = objects("levels")
for k in range(1, 6):
    button = named(levels, f"Level{k}Btn")
    is_open = component(button, "Button")["enabled"]
    assert is_open == (k == 1), f"Level{k}Btn open={is_open} on a fresh install"
    assert lock_alpha(levels, f"Level{k}Btn") == (0 if k == 1 else 1)
print("menu_walk: 1 passed, 0 failed")
PY
