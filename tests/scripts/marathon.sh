#!/usr/bin/env bash
# The whole game played from a fresh data folder as a child would, with taps,
# presses and drags only: for every level in order, the game starts (the
# first time with consent: yes, past the grown-ups gate), the main menu,
# world selection, level selection, the level played by the moves its own
# playthrough uses (tests/scripts/<level>.bash), Next, and back to the main
# menu; the game is then closed and started again on the same folder for the
# next level, world 2 opening after the last of world 1. After each level the
# next one must be open, and the analytics log must hold exactly the events
# of the walk. A level whose scene or moves are not here yet is named, and
# ends the walk (the levels after it stay locked). Screenshots of every level's start and
# completion are kept when TRUCKYARD_SHOTS names a folder.
set -euo pipefail
bin="$1"
src="${2:-$(dirname "$0")/../..}"
here="$(dirname "$0")"
source "$here/playthrough.bash"
scratch_dir
shots="${TRUCKYARD_SHOTS:-$tmp}"
mkdir -p "$shots" "$tmp/data"

# The levels in order: button number, scene, analytics score.
levels=(
  "1 World1Level1 3" "2 World1Level2 4" "3 World1Level3 5" "4 World1Level4 6"
  "5 World1Level5 7" "6 World2Level1 8" "7 World2Level2 9" "8 World2Level3 10"
  "9 World2Level4 11" "10 World2Level5 12"
)

# A level asks for an interstitial as it opens: its waiting panel holds every
# tap for two seconds; then, once the game has had a start to load one, the
# house ad covers the screen until its close button comes and is tapped.
ad_wait="frames 150"
ad_close="until-active AdClose 15
tap AdClose
frames 2"

run() {
  "$bin" --headless ${TRUCKYARD_SIZE:+--size "$TRUCKYARD_SIZE"} --data-dir "$tmp/data" \
    --script "$1" --log-level warning --set url.dryRun=1 2>"$tmp/err.txt" ||
    { cat "$tmp/err.txt" >&2; exit 1; }
}

# Each level in a game of its own on the one data folder: the game is
# closed after every level and started again for the next, so the saved
# progress must carry the walk.
missing=()
first=1
: >"$tmp/walk.txt"
for row in "${levels[@]}"; do
  read -r number scene score <<<"$row"
  world="${scene:5:1}"
  lower="${scene,,}"
  if [[ ! -f $src/scenes/$scene.json || ! -f $here/$lower.bash ]]; then
    missing+=("$scene")
    echo "marathon: $scene is missing; the walk ends before it" >&2
    break
  fi
  source "$here/$lower.bash"
  mkdir -p "$tmp/$lower"
  {
    menu_to_levels "$world" "$first"
    level_enter "$number" "$scene" "$shots" "$ad_wait${first:-
$ad_close}"
    # The moves' own checks along the way are the playthroughs'; here the
    # level has only to be finished.
    "${lower}_moves" "$shots" | grep -v '^expect-'
    level_leave "$scene" "$shots" "$tmp/$lower"
    menu_back
  } >"$tmp/play.txt"
  run "$tmp/play.txt"
  mv "$tmp/selections.json" "$tmp/$lower/selections.json"
  echo "$number $scene $score ${first:+first}" >>"$tmp/walk.txt"
  first=
done
# One start more: the last level's progress is kept too.
menu_to_levels 1 "$first" | sed "/tap World1Btn/,\$d" >"$tmp/play.txt"
run "$tmp/play.txt"

python3 "$here/marathon.py" "$tmp" "${missing[@]}"
