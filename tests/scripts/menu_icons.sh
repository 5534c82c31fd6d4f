#!/usr/bin/env bash
# The cross-promotion icons from the local feed server, as a new user sees
# them: on the main menu once the feed and pictures are in, gone on Play,
# back with the main menu; a tap opens the advertised app's store page and
# counts the tap at the feed server once.
set -euo pipefail
bin="$1"
server="$(dirname "$bin")/truckyard-feed-server"
tmp="$(mktemp -d)"
server_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT

"$server" --port 0 --port-file "$tmp/port" >"$tmp/server.log" 2>&1 &
server_pid=$!
for _ in $(seq 50); do [ -s "$tmp/port" ] && break; sleep 0.1; done
[ -s "$tmp/port" ] || { echo "feed server did not start"; cat "$tmp/server.log"; exit 1; }

cat >"$tmp/icons.txt" <<SCRIPT
until-active ConsentAccept 10
tap ConsentAccept
until-scene MainMenu 10
# The feed and its pictures come in real time, so the run keeps the
# clock's pace (a headless frame alone can outrun any network).
until-active LeftIconFrame 300
until-active RightIconFrame 300
wait 1
dump $tmp/menu.json
tap MenuIconLeft
frames 2
tap PlayBtn
until-scene Selections 3
frames 2
dump $tmp/selections.json
tap BackScene
until-scene MainMenu 3
frames 2
dump $tmp/back.json
SCRIPT

"$bin" --headless --realtime --data-dir "$tmp/data" --script "$tmp/icons.txt" --log-level info \
  --set "icons.feedURL=http://127.0.0.1:$(cat "$tmp/port")/feed.json" \
  --set gate.enabled=0 --set url.dryRun=1 >"$tmp/game.log" 2>&1 || { cat "$tmp/game.log"; exit 1; }

# The hit is sent without waiting; give it a moment to reach the server.
for _ in $(seq 30); do grep -q "feed server: hit farm" "$tmp/server.log" && break; sleep 0.1; done

python3 - "$tmp" <<'PY'
import json, sys
tmp = sys.argv[1]

def icons(name):
    state = json.load(open(f"{tmp}/{name}"))
    out = {}
    for o in state["persistent"]:
        for c in o["components"]:
            if c["type"] == "Canvas" and o["path"] == "IconCanvas":
                out["canvas"] = c["enabled"]
            if c["type"] == "TSIconAds":
                out[o["path"].split("/")[-1]] = (o["activeInHierarchy"], c["fields"]["showingAd"])
    return out

menu, sel, back = icons("menu.json"), icons("selections.json"), icons("back.json")
want = {"canvas": True, "MenuIconLeft": (True, True), "MenuIconRight": (True, True),
        "PopupIcon": (False, False)}
assert menu == want, menu
assert sel["canvas"] is False, sel
assert back == want, back

log = open(f"{tmp}/game.log").read()
assert "Icon feed: 4 entries" in log, log
assert "Opening URL: market://details?id=com.truckyard.farmtractors" in log, log
hits = open(f"{tmp}/server.log").read().count("feed server: hit farm")
assert hits == 1, open(f"{tmp}/server.log").read()
print("icons: shown on the menu, hidden on Play, back with the menu; one tap, one hit")
PY
