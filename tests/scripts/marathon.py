"""Checks what the marathon leaves behind in TMP. walk.txt has a line
"NUMBER SCENE SCORE [first]" for each level walked, each in a game of its
own ("first": the first start, which asked for consent): its completion
popup and the level buttons after it (LEVEL/complete.json, levels.json),
world 2 open at world selection once world 1 is done (LEVEL/selections.json
as that game found the saved progress; selections.json as the last start
found it), and the analytics log, exactly the events of the walk in order.

    python3 marathon.py TMP [MISSING_SCENE]...
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from level_done import analytics, check_done, component, level_events, named, objects  # noqa: E402

tmp = sys.argv[1]
missing = sys.argv[2:]


def start(score, *names):
    return {"kind": "progression", "status": "start", "names": list(names), "score": score}


def design(id):
    return {"kind": "design", "id": id}


def selection():
    return start(1, "Selection_Scene", "Selection_Scene_Start")


def sub_selection():
    return start(2, "Sub_Selection_Scene", "Sub_Selection_Scene_Start")


def menu_to_worlds():
    return [start(0, "MainMenu"), design("MainMenu:Play_Button:0"), selection()]


def world_open(dump, want):
    is_open = component(named(objects(dump), "World2Btn"), "Button")["enabled"]
    assert is_open == want, f"World2Btn open={is_open} in {dump}, wanted {want}"


want = []
done = 0  # levels finished before this game
for line in open(f"{tmp}/walk.txt"):
    number, scene, score = line.split()[:3]
    number, score, lower = int(number), int(score), scene.lower()
    assert number == done + 1, f"{scene} walked after {done} levels"
    world_open(f"{tmp}/{lower}/selections.json", done >= 5)
    check_done(f"{tmp}/{lower}/complete.json", f"{tmp}/{lower}/levels.json", number)
    world = 1 if number <= 5 else 2
    # Next leads back to level selection, then back to the main menu.
    want += menu_to_worlds() + [design(f"Selection_Scene:World_Level_Number{world}:1"),
                                sub_selection(), design(f"Sub_Selection_Scene:{scene}:2")]
    want += level_events(scene, score) + [sub_selection(), selection(), start(0, "MainMenu")]
    done = number
want += menu_to_worlds()
world_open(f"{tmp}/selections.json", done >= 5)

events = analytics(f"{tmp}/data")
if events != want:
    print("analytics log differs from the walk:", file=sys.stderr)
    for k in range(max(len(events), len(want))):
        got = json.dumps(events[k]) if k < len(events) else "-"
        exp = json.dumps(want[k]) if k < len(want) else "-"
        print(("   " if got == exp else "!! ") + got + ("" if got == exp else "   wanted " + exp),
              file=sys.stderr)
    sys.exit(1)
for scene in missing:
    print(f"marathon: {scene} not played (not here yet), nor any level after it")
print(f"marathon: {done} levels played; 1 passed, 0 failed")
