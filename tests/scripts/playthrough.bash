# The frame of every level playthrough, sourced by tests/scripts/*_play.sh
# (not a test itself: it does not end in .sh). A playthrough calls
#
#   play_open BIN WORLD NUMBER [PREFS_JSON]
#
# to get $tmp, $shots (TRUCKYARD_SHOTS or $tmp), $scene and the first lines
# of $tmp/play.txt: from world selection through the level button into the
# level, waiting for its gas button, and a screenshot of the start. It then
# appends its own lines and calls
#
#   play_finish SCORE [level_done.py options...]
#
# which waits for the completion popup, takes its screenshot, taps Next, runs
# the game headless on the script (at TRUCKYARD_SIZE, WxH, when it is set)
# and checks what the level left behind. The level's way in and out, shared
# with the marathon, print script lines:
#
#   level_enter NUMBER SCENE SHOTS [SETTLE]
#                                    on level selection: the level button,
#                                    into the level, the script line SETTLE (if
#                                    given), a screenshot of the start
#   level_leave SCENE SHOTS DUMPS    the completion popup, its screenshot and
#                                    dump, Next, level selection dumped
#
# (the dumps are DUMPS/complete.json and DUMPS/levels.json)
#
#   menu_back                        from level selection through world
#                                    selection to the main menu, which asks
#                                    for an interstitial
#   menu_to_levels WORLD [FIRST]     from start-up through the main menu to
#                                    world WORLD's level selection, dumping
#                                    world selection to $tmp/selections.json
#   scratch_dir                      sets $tmp to a fresh folder removed on exit
scratch_dir() {
  tmp="$(mktemp -d)"
  trap 'rm -rf "$tmp"' EXIT
}

# The way from start-up through the main menu to world WORLD's level
# selection; the first start passes the consent dialog (yes, past the
# grown-ups gate), later ones find it remembered.
menu_to_levels() {
  local world="$1" first="$2"
  [[ -z $first ]] || cat <<SCRIPT
until-active ConsentAccept 10
tap ConsentAccept
until-active GateKey1 2
tap-field ParentalGate ParentalGateDialog.answer GateKey
SCRIPT
  cat <<SCRIPT
until-scene MainMenu 10
frames 2
tap PlayBtn
until-scene LoadingScene 1
until-scene Selections 3
frames 2
dump $tmp/selections.json
tap World${world}Btn
until-scene SubSelection 3
SCRIPT
}

menu_back() {
  cat <<SCRIPT
tap BackScene
until-scene Selections 3
frames 2
tap BackScene
until-scene MainMenu 3
until-active AdPanal 2
frames 2
SCRIPT
}

level_enter() {
  local number="$1" scene="$2" shots="$3" settle="${4:-}"
  cat <<SCRIPT
frames 2
tap Level${number}Btn
until-scene $scene 6
until-active GasBtn 2
SCRIPT
  [[ -z $settle ]] || echo "$settle"
  cat <<SCRIPT
wait 1
screenshot $shots/${scene,,}_start.png
SCRIPT
}

level_leave() {
  local scene="$1" shots="$2" dumps="$3"
  cat <<SCRIPT
until-active PauseBox 8
wait 0.4
screenshot $shots/${scene,,}_complete.png
dump $dumps/complete.json
tap CrossBtn
until-scene SubSelection 6
frames 2
dump $dumps/levels.json
SCRIPT
}

play_open() {
  play_bin="$1"
  play_number="$3"
  local world="$2" prefs="${4:-}"
  scene="World${world}Level$((play_number - 5 * (world - 1)))"
  scratch_dir
  shots="${TRUCKYARD_SHOTS:-$tmp}"
  mkdir -p "$shots" "$tmp/data"
  [[ -z $prefs ]] || echo "$prefs" >"$tmp/data/prefs.json"
  {
    cat <<SCRIPT
until-scene Selections 3
frames 2
tap World${world}Btn
until-scene SubSelection 3
SCRIPT
    level_enter "$play_number" "$scene" "$shots"
  } >"$tmp/play.txt"
}

play_finish() {
  local score="$1"
  shift
  level_leave "$scene" "$shots" "$tmp" >>"$tmp/play.txt"
  "$play_bin" --headless ${TRUCKYARD_SIZE:+--size "$TRUCKYARD_SIZE"} --scene Selections \
    --data-dir "$tmp/data" --script "$tmp/play.txt" --log-level warning \
    --set consent.geography=other --set url.dryRun=1 2>"$tmp/err.txt" ||
    { cat "$tmp/err.txt" >&2; exit 1; }
  python3 "$(dirname "${BASH_SOURCE[0]}")/level_done.py" "$tmp" "$scene" "$play_number" \
    "$score" "$@"
}
