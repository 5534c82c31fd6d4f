# The frame of a level playthrough, for the *_play.sh scripts to source (not
# a test itself). play_begin PREFS makes the run's folder $tmp (removed on
# exit), the screenshot folder $shots (TRUCKYARD_SHOTS or $tmp) and the saved
# progress; the script then writes its commands to $tmp/play.txt; play_end
# BIN LEVEL NUMBER SCORE [level_done options] plays them headless from world
# selection (on a screen of TRUCKYARD_SIZE, e.g. 1024x768, when set) and
# checks the finished level.
play_begin() {
  tmp="$(mktemp -d)"
  trap 'rm -rf "$tmp"' EXIT
  shots="${TRUCKYARD_SHOTS:-$tmp}"
  mkdir -p "$shots" "$tmp/data"
  echo "$1" >"$tmp/data/prefs.json"
}

play_end() {
  local bin="$1"
  shift
  "$bin" --headless --scene Selections --data-dir "$tmp/data" --script "$tmp/play.txt" \
    ${TRUCKYARD_SIZE:+--size "$TRUCKYARD_SIZE"} --log-level warning \
    --set consent.geography=other --set url.dryRun=1 2>"$tmp/err.txt" ||
    { cat "$tmp/err.txt" >&2; exit 1; }
  python3 "$(dirname "${BASH_SOURCE[0]}")/level_done.py" "$tmp" "$@"
}
