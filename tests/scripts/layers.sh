#!/usr/bin/env bash
# Include arrows point one way: game -> platform -> engine -> SDL, Box2D and
# the standard library; among the game folders, only down the order below;
# Box2D stays inside engine/physics. Prints each include against that with
# file and line, and what to do.
#
#   layers.sh BINARY SOURCE_DIR   checks the tree (the binary is unused)
#   layers.sh --check DIR         checks DIR alone
#   with no SOURCE_DIR it first proves on a small bad tree that it catches
#   what it should.
set -uo pipefail

# Lowest first: a game folder may include itself and those before it.
game_order=(analytics crosspromo ads app controls machines world levels)
# Angle-bracket includes with a path that engine/ may use.
engine_libraries='^(SDL2|box2d|nlohmann|sys)/'

rank_of() {
  local i
  for i in "${!game_order[@]}"; do
    [[ ${game_order[$i]} == "$1" ]] && { echo "$i"; return; }
  done
  echo -1
}

# grep -n of a pattern over the shipped sources under $1 (engine, platform,
# the game folders, main.cpp): "path:line:text".
product_grep() {
  local root="$1" d paths=()
  for d in engine platform "${game_order[@]}" main.cpp; do
    [[ -e $root/$d ]] && paths+=("$root/$d")
  done
  ((${#paths[@]})) || return 0
  grep -rnE "$2" "${paths[@]}" --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.cc'
}

# Prints "file:line: message" for each wrong include under $1; exit 1 if any.
check_tree() {
  local root="$1" bad=0 file line text target top to rank_from rank_to
  while IFS=: read -r file line text; do
    file="${file#"$root"/}"
    top="${file%%/*}"
    [[ $file == */* ]] || top=main
    if [[ $text =~ \#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]]; then
      target="${BASH_REMATCH[1]}"
      to="${target%%/*}"
      [[ $target == */* ]] || to=local
      case "$top" in
        engine)
          [[ $to == engine ]] ||
            { echo "$file:$line: engine includes \"$target\": engine files include only engine/ headers; pass what the engine needs in through an engine interface instead"; bad=1; } ;;
        platform)
          [[ $to == engine || $to == platform ]] ||
            { echo "$file:$line: platform includes \"$target\": platform/ sees only engine/ and platform/; let the game call the platform, not the other way"; bad=1; } ;;
        *)
          if [[ $to == tests || $to == bench || $to == tools ]]; then
            echo "$file:$line: product code includes \"$target\": nothing shipped may include tests/, bench/ or tools/"
            bad=1
          elif [[ $top != main ]]; then
            rank_from=$(rank_of "$top")
            rank_to=$(rank_of "$to")
            if ((rank_from >= 0 && rank_to >= 0 && rank_to > rank_from)); then
              echo "$file:$line: $top includes \"$target\": $top sits below $to (order, lowest first: ${game_order[*]}); move the shared piece down, or hand $top a function or value it does not own"
              bad=1
            fi
          fi ;;
      esac
    elif [[ $text =~ \#[[:space:]]*include[[:space:]]*\<([^\>]+)\> ]]; then
      target="${BASH_REMATCH[1]}"
      if [[ $top == engine && $target == */* && ! $target =~ $engine_libraries ]]; then
        echo "$file:$line: engine includes <$target>: the engine builds on SDL, Box2D, nlohmann-json and the standard library only"
        bad=1
      fi
      if [[ $target == box2d/* && $file != engine/physics/* ]]; then
        echo "$file:$line: includes <$target>: Box2D stays inside engine/physics; use the physics facade (engine/physics/Physics.h), adding what it lacks there"
        bad=1
      fi
    fi
  done < <(product_grep "$root" '^[[:space:]]*#[[:space:]]*include')
  # Box2D names without the include (a header that brings them in).
  while IFS=: read -r file line text; do
    file="${file#"$root"/}"
    [[ $file == engine/physics/* ]] && continue
    [[ $text =~ (b2[A-Z_][A-Za-z0-9_]*) ]]
    echo "$file:$line: uses Box2D's ${BASH_REMATCH[1]}: Box2D stays inside engine/physics; use the physics facade (engine/physics/Physics.h), adding what it lacks there"
    bad=1
  done < <(product_grep "$root" '\bb2[A-Z_][A-Za-z0-9_]*' | grep -vE '^[^:]+:[0-9]+:[[:space:]]*//')
  return $bad
}

# A tiny tree holding one case of each fault, and one good include of each
# kind, so that a check that stops catching anything fails here.
self_test() {
  local tmp
  tmp="$(mktemp -d)"
  trap 'rm -rf "$tmp"' RETURN
  mkdir -p "$tmp"/{engine/physics,engine/render,platform,app,ads,levels,machines}
  printf '#include "engine/core/Object.h"\n#include <box2d/box2d.h>\n' >"$tmp/engine/physics/Ok.cpp"
  printf '#include <SDL2/SDL.h>\n#include <vector>\n#include "app/GameManager.h"\n' >"$tmp/engine/render/Up.cpp"
  printf '#include <box2d/box2d.h>\n' >"$tmp/engine/render/Box.cpp"
  printf 'b2Fixture* f = nullptr;\n' >"$tmp/engine/render/Name.h"
  printf '#include "engine/core/Object.h"\n#include "ads/MobAdsNetwork.h"\n' >"$tmp/platform/Up.cpp"
  printf '#include "app/LoadingScene.h"\n#include "platform/Preferences.h"\n' >"$tmp/ads/Cycle.cpp"
  printf '#include "ads/MobAdsNetwork.h"\n#include "tests/support/TestEngine.h"\n' >"$tmp/app/Down.cpp"
  printf '#include "machines/WheelDrive.h"\n#include "app/AppShell.h"\n' >"$tmp/levels/Ok.cpp"
  printf '#include "levels/LevelController.h"\n' >"$tmp/machines/Up.cpp"
  local out
  out="$(check_tree "$tmp")"
  local want=(
    "engine/render/Up.cpp:3:"
    "engine/render/Box.cpp:1:"
    "engine/render/Name.h:1:"
    "platform/Up.cpp:2:"
    "ads/Cycle.cpp:1:"
    "app/Down.cpp:2:"
    "machines/Up.cpp:1:"
  )
  local w ok=0
  for w in "${want[@]}"; do
    grep -q "^$w" <<<"$out" || { echo "self-test: the check missed $w" >&2; ok=1; }
  done
  local count
  count=$(grep -c . <<<"$out")
  if ((count != ${#want[@]})); then
    echo "self-test: expected ${#want[@]} findings, got $count:" >&2
    echo "$out" >&2
    ok=1
  fi
  return $ok
}

if [[ ${1:-} == --check ]]; then
  check_tree "${2:?usage: layers.sh --check DIR}"
  exit
fi
self_test || { echo "the layers check itself is broken" >&2; exit 1; }
[[ -n ${2:-} ]] || { echo "self-test passed"; exit 0; }
if ! check_tree "$2"; then
  echo "layers: includes above go against the layering (see 'Layers and folders' in the design guide)" >&2
  exit 1
fi
echo "layers: all includes point down"
