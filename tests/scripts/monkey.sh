#!/usr/bin/env bash
# The soak's monkey: the same seed replays the same run and says what it did;
# a run may end early where the monkey finds the exit prompt's yes;
# a short soak over every scene (on this build; `make soak` runs it under the
# sanitizers) ends clean and names the scenes it reached.
set -euo pipefail
bin="$1"
src="$2"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

run() {
  "$bin" --headless --scene MainMenu --data-dir "$tmp/$1" --monkey 5 --seconds 20 --log-level error 2>/dev/null |
    grep '^monkey:'
}
a="$(run a)"
b="$(run b)"
[ "$a" = "$b" ] || { printf 'the same seed ran differently:\n%s\n%s\n' "$a" "$b"; exit 1; }
echo "$a" | grep -Eq '^monkey: seed 5, [1-9][0-9]* frames, [1-9][0-9]* taps, [0-9]+ holds, [0-9]+ drags, [0-9]+ keys' ||
  { echo "unexpected summary: $a"; exit 1; }

if "$bin" --headless --monkey x 2>"$tmp/err"; then echo "--monkey x was taken"; exit 1; fi
grep -q -- "--monkey needs a whole number" "$tmp/err"

out="$("$src/scripts/soak" "$bin" 9 10 3)"
echo "$out"
echo "$out" | grep -q "^soak: 9 runs from seed 3 .* no crash, hang or sanitizer report$"
echo "$out" | grep -q "World1Level1"
