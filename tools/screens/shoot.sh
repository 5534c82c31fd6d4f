#!/usr/bin/env bash
# Pictures of the screens a grown-up and a child meet around play: the
# consent dialog, the grown-ups gate, the privacy box, each house ad
# (interstitial, rewarded, app-open, banner) and a level's controls, at four
# window shapes.
#   tools/screens/shoot.sh BUILD_DIR OUT_DIR [window]
# "window" runs each shape in a real window under xvfb-run instead of
# headless. The rewarded and app-open ads have no caller in the game, so a
# copy of the main menu gets two extra buttons that ask for them.
set -euo pipefail
bin="$1/truckyard"
out="$2"
mode="${3:-headless}"
src="$(cd "$(dirname "$0")/../.." && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$out" "$tmp/scenes"
cp "$src"/scenes/*.json "$tmp/scenes/"
python3 - "$tmp/scenes/MainMenu.json" <<'PY'
import sys
p = sys.argv[1]
s = open(p).read()
extra = '''
    {"name": "ShotCanvas",
      "components": [{"type": "RectTransform"}, {"type": "Canvas", "sortingOrder": 2}],
      "children": [
        {"name": "ShotRewarded",
          "components": [
            {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0],
              "anchoredPosition": [-500, -500], "sizeDelta": [10, 10]}, {"Image": {}},
            {"type": "Button",
              "onClick": [{"component": "MobAdsNetwork", "method": "ShowRewardedAd"}]}]},
        {"name": "ShotAppOpen",
          "components": [
            {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0],
              "anchoredPosition": [-500, -500], "sizeDelta": [10, 10]}, {"Image": {}},
            {"type": "Button",
              "onClick": [{"component": "AppOpenAdController", "method": "ShowAppOpenAd"}]},
            {"type": "AppOpenAdController"}]}]},'''
i = s.index('"objects": [') + len('"objects": [')
open(p, "w").write(s[:i] + extra + s[i:])
PY

for size in 1024x768 1280x720 1920x1080 2400x1080; do
  w="${size%x*}"
  h="${size#*x}"
  cat >"$tmp/play.txt" <<SCRIPT
until-active ConsentDecline 10
frames 20
screenshot $out/consent-$size.png
tap ConsentAccept
until-active GateKey1 2
frames 5
screenshot $out/gate-$size.png
tap-field ParentalGate ParentalGateDialog.answer GateKey
until-scene MainMenu 10
frames 60
screenshot $out/menu-$size.png
tap PrivacyBtn
frames 30
screenshot $out/privacy-$size.png
SCRIPT
  cat >"$tmp/ads.txt" <<SCRIPT
until-active ConsentDecline 10
tap ConsentDecline
until-scene MainMenu 10
wait 2
press ShotRewarded
release
until-active AdClose 8
frames 10
screenshot $out/rewarded-$size.png
tap AdClose
wait 1
press ShotAppOpen
release
until-active AdClose 8
screenshot $out/appopen-$size.png
tap AdClose
frames 5
tap PlayBtn
until-scene Selections 4
frames 40
screenshot $out/selections-$size.png
tap World1Btn
until-scene SubSelection 4
frames 40
screenshot $out/levels-$size.png
tap Level1Btn
until-scene World1Level1 4
until-active AdClose 8
frames 10
screenshot $out/interstitial-$size.png
tap AdClose
until-active BannerAd 4
wait 1
screenshot $out/level-$size.png
SCRIPT
  run=("$bin" --size "$size" --scenes-dir "$tmp/scenes" --set url.dryRun=1 --set gate.seed=725
       --set ads.interstitialInterval=0 --log-level warning)
  for script in play ads; do
    rm -rf "$tmp/data"
    if [ "$mode" = window ]; then
      # A window stays open after its script: each run gets its length.
      seconds=15
      [ "$script" = ads ] && seconds=35
      xvfb-run -a -s "-screen 0 ${w}x${h}x24" "${run[@]}" --data-dir "$tmp/data" \
        --script "$tmp/$script.txt" --seconds "$seconds"
    else
      "${run[@]}" --headless --data-dir "$tmp/data" --script "$tmp/$script.txt"
    fi
  done
done
echo "pictures in $out"
