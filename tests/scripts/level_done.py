"""Checks what a playthrough leaves behind once a level is done and Next was
tapped: the completion popup's pictures (dump complete.json), the level
buttons of the level's world (dump levels.json: the one after it open, later
ones locked) and the level's start, complete and Next events in the analytics
log, in that order.

    python3 level_done.py TMP LEVEL NUMBER SCORE [--hidden NAME]... [--starts N]

TMP holds the two dumps and data/analytics.jsonl; LEVEL is the scene name,
NUMBER its level button (1 to 10), SCORE its analytics score; each --hidden
NAME must be inactive on the completion popup; --starts N wants N start events
first (a level replayed). The marathon imports the checks.
"""
import argparse
import json
import sys


def objects(path):
    return json.load(open(path))["objects"]


def named(objs, name):
    return next(o for o in objs if o["name"] == name)


def component(obj, kind):
    return next(c for c in obj["components"] if c["type"] == kind)


def check_done(complete, levels, number, hidden=()):
    """The completion popup in dump COMPLETE, the level buttons in dump LEVELS
    after finishing level NUMBER: those up to the next one open, the rest
    locked."""
    done = objects(complete)
    assert component(named(done, "PauseBox"), "Image")["fields"]["sprite"] == "popup/complete"
    assert component(named(done, "CrossBtn"), "Image")["fields"]["sprite"] == "popup/next"
    for name in hidden:
        assert not named(done, name)["activeSelf"], f"{name} still shown on completion"
    buttons = objects(levels)
    first = 1 if number <= 5 else 6
    for k in range(first, first + 5):
        is_open = component(named(buttons, f"Level{k}Btn"), "Button")["enabled"]
        assert is_open == (k <= number + 1), \
            f"Level{k}Btn open={is_open} after finishing level {number}"


def analytics(data):
    """The analytics log in folder DATA, without time stamps."""
    events = []
    for line in open(f"{data}/analytics.jsonl"):
        e = json.loads(line)
        del e["time"]
        events.append(e)
    return events


def level_events(level, score, starts=1):
    """What one played level logs: its start (once per run), completion, Next."""
    return [
        {"kind": "progression", "status": "start",
         "names": [level, f"{level}_Scene_Start"], "score": score}] * starts + [
        {"kind": "progression", "status": "complete",
         "names": [level, f"{level}_Scene_Complete"], "score": score},
        {"kind": "design", "id": f"{level}:NextBtn:{score}"},
    ]


def main():
    args = argparse.ArgumentParser()
    args.add_argument("tmp")
    args.add_argument("level")
    args.add_argument("number", type=int)
    args.add_argument("score", type=int)
    args.add_argument("--hidden", action="append", default=[])
    args.add_argument("--starts", type=int, default=1)  # runs of the level (replays included)
    a = args.parse_args()
    check_done(f"{a.tmp}/complete.json", f"{a.tmp}/levels.json", a.number, a.hidden)
    events = analytics(f"{a.tmp}/data")
    want = level_events(a.level, a.score, a.starts)
    found = [e for e in events if e in want]
    if found != want:
        print("level events missing or out of order:", file=sys.stderr)
        for e in events:
            print("  ", json.dumps(e), file=sys.stderr)
        sys.exit(1)
    print(f"{a.level.lower()}_play: 1 passed, 0 failed")


if __name__ == "__main__":
    main()
