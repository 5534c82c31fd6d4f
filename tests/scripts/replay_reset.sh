#!/usr/bin/env bash
# Replay from the pause popup starts a level afresh: for every level here,
# with all levels open, the level is dumped a moment after it opens, then
# played by its own moves (tests/scripts/<level>.bash) until its ring starts
# filling (machines driven, loads carried, hazards dealt with), paused, and
# replayed; a moment after it opens again it must be as it first was: every
# object where it stood, showing or hidden as it was, the ring empty.
set -euo pipefail
bin="$1"
src="${2:-$(dirname "$0")/../..}"
here="$(dirname "$0")"
source "$here/playthrough.bash"
scratch_dir

# Prints the level's moves up to the ring starting to fill, without their
# checks along the way: the playthroughs make those, here the level need only
# be stirred up.
until_ring() {
  "$1" "$tmp/shots" | awk '
    /^expect-/ { next }
    /Radial Image.fillAmount > 0/ { print; exit }
    /Radial Image.fillAmount >= 1/ { sub(/>= 1/, "> 0"); print; exit }
    { print }'
}

played=0
for scene_file in "$src"/scenes/World[12]Level[1-5].json; do
  scene="$(basename "$scene_file" .json)"
  lower="${scene,,}"
  world="${scene:5:1}"
  number=$((5 * (world - 1) + ${scene: -1}))
  [[ -f $here/$lower.bash ]] || { echo "replay_reset: $scene has no moves, not replayed" >&2; continue; }
  source "$here/$lower.bash"
  run="$tmp/$lower"
  mkdir -p "$run/data" "$tmp/shots"
  echo '{"level": 10, "world2": 1}' >"$run/data/prefs.json"
  {
    cat <<SCRIPT
until-scene Selections 3
frames 2
tap World${world}Btn
until-scene SubSelection 3
frames 2
tap Level${number}Btn
until-scene $scene 6
until-active GasBtn 2
wait 1
dump $run/fresh.json
SCRIPT
    until_ring "${lower}_moves"
    cat <<SCRIPT
tap PausedBtn
until-active ReplayBtn 2
frames 2
tap ReplayBtn
until-scene LoadingScene 3
until-scene $scene 6
until-active GasBtn 2
wait 1
dump $run/replayed.json
SCRIPT
  } >"$run/play.txt"
  "$bin" --headless --scene Selections --data-dir "$run/data" --script "$run/play.txt" \
    --log-level warning --set consent.geography=other --set url.dryRun=1 2>"$run/err.txt" ||
    { echo "replay_reset: $scene" >&2; cat "$run/err.txt" >&2; exit 1; }
  python3 - "$run" "$scene" <<'PY'
import json, sys
run, scene = sys.argv[1:]
# The camera's sky and clouds drift at random; what the level is made of is
# compared: every object's place (to a hair: the physics may round apart),
# whether it shows, and the goal ring's fill.
def state(name):
    out = {}
    for o in json.load(open(f"{run}/{name}.json"))["objects"]:
        if "/Main Camera" in o["path"]:
            continue
        fill = [c["fields"].get("fillAmount") for c in o["components"] if c["type"] == "Image"]
        out[o["path"]] = (o["activeSelf"], o.get("position"), o.get("rotation"), fill)
    return out
def near(a, b, tol):
    if isinstance(a, list) and isinstance(b, list):
        return len(a) == len(b) and all(near(x, y, tol) for x, y in zip(a, b))
    if isinstance(a, (int, float)) and isinstance(b, (int, float)) and not isinstance(a, bool):
        return abs(a - b) <= tol
    return a == b
def close(a, b):
    # Units: a hundredth of a metre, a degree, an exact fill.
    return all(near(x, y, tol) for x, y, tol in zip(a, b, (0, 0.01, 1, 0)))
fresh, replayed = state("fresh"), state("replayed")
faults = [f"{p}: gone after Replay" for p in fresh if p not in replayed]
faults += [f"{p}: new after Replay" for p in replayed if p not in fresh]
faults += [f"{p}: {fresh[p]} at the start, {replayed[p]} after Replay"
           for p in fresh if p in replayed and not close(list(fresh[p]), list(replayed[p]))]
if faults:
    print(f"replay_reset: {scene} not reset by Replay:", *faults[:12], sep="\n  ", file=sys.stderr)
    sys.exit(1)
PY
  played=$((played + 1))
done
((played > 0)) || { echo "replay_reset: no level to replay" >&2; exit 1; }
echo "replay_reset: $played levels; 1 passed, 0 failed"
