# The frame of a level playthrough, for the *_play.sh scripts to source (not
# a test itself). play_begin PREFS WORLDBTN LEVELBTN SCENE makes the run's
# folder $tmp (removed on exit), the screenshot folder $shots (TRUCKYARD_SHOTS
# or $tmp) and the saved progress, and starts $tmp/play.txt with the way from
# world selection into the level; the script then adds the level's own
# commands, up to the ring filling. play_end BIN LEVEL NUMBER SCORE
# [level_done options] adds the completion popup (its screenshot
# LEVEL_complete.png, lower case), Next and the level buttons, plays it all
# headless (on a screen of TRUCKYARD_SIZE, e.g. 1024x768, when set) and checks
# the finished level.
play_begin() {
  tmp="$(mktemp -d)"
  trap 'rm -rf "$tmp"' EXIT
  shots="${TRUCKYARD_SHOTS:-$tmp}"
  mkdir -p "$shots" "$tmp/data"
  echo "$1" >"$tmp/data/prefs.json"
  cat >"$tmp/play.txt" <<SCRIPT
until-scene Selections 3
frames 2
tap $2
until-scene SubSelection 3
frames 2
tap $3
until-scene $4 6
SCRIPT
}

play_end() {
  local bin="$1" level="$2"
  shift
  cat >>"$tmp/play.txt" <<SCRIPT
until-active PauseBox 8
wait 0.4
screenshot $shots/${level,,}_complete.png
dump $tmp/complete.json
tap CrossBtn
until-scene SubSelection 6
frames 2
dump $tmp/levels.json
SCRIPT
  "$bin" --headless --scene Selections --data-dir "$tmp/data" --script "$tmp/play.txt" \
    ${TRUCKYARD_SIZE:+--size "$TRUCKYARD_SIZE"} --log-level warning \
    --set consent.geography=other --set url.dryRun=1 2>"$tmp/err.txt" ||
    { cat "$tmp/err.txt" >&2; exit 1; }
  python3 "$(dirname "${BASH_SOURCE[0]}")/level_done.py" "$tmp" "$@"
}
