#!/usr/bin/env bash
# Loses the drum level by a clear knock, then wins it after Replay: the crane
# lifts a drum high and lets it fall, the drum hits the ground hard, explodes
# and the game-over popup shows (the drum gone). Replay
# opens the level afresh, with both drums whole, and the child plays it
# through to the completion popup and Next. A screenshot of the game-over
# popup is kept when TRUCKYARD_SHOTS names a folder.
set -euo pipefail
here="$(dirname "$0")"
source "$here/playthrough.bash"
source "$here/world2level4.bash"
play_open "$1" 2 9 '{"level": 9, "world2": 1}'
{
  cat <<STEPS
tap SwapBtn
until-active CraneBtns 2
STEPS
  drum_pick DrumB 3.02
  cat <<STEPS
press Joystick 1
move Joystick 0 1 1
until-field Picker Transform.position.y >= 3.95 15
release 1
tap HookBtn
until-field PickerGlapping World2Level4HookGlapping.Hook == 0 1
until-active PauseBox 4
expect-field PauseBox Image.sprite == "popup/game Over"
wait 0.3
screenshot $shots/world2level4_lost.png
frames 12
tap ReplayBtn
until-scene LoadingScene 3
until-scene World2Level4 6
until-active GasBtn 2
expect-field BarB SpriteRenderer.size.x == 1.2
wait 1
STEPS
  drums_aboard_and_drive
} >>"$tmp/play.txt"
play_finish 11 --starts 2
