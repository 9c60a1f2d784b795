#!/usr/bin/env bash
# scripts/check on scratch trees: a clean one passes; an include of server/ from game/, an include
# across layers spelled in angle brackets or by a relative path, protocol/ including engine/, and a
# file that clang-format would change each fail with their one-line reason, naming the line.
set -euo pipefail
check=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

make_tree() {
  rm -rf "$scratch/tree"
  mkdir -p "$scratch/tree/game/session" "$scratch/tree/server/store" "$scratch/tree/engine/core" "$scratch/tree/protocol"
  cp "$(dirname "$check")/../.clang-format" "$scratch/tree/"
  printf '#pragma once\n\nint Answer();\n' >"$scratch/tree/server/store/store.h"
  printf '#pragma once\n\nint Tick();\n' >"$scratch/tree/engine/core/log.h"
  printf '#pragma once\n\nint Wire();\n' >"$scratch/tree/protocol/room_protocol.h"
  printf '#include "game/session/score.h"\n\nint Score() {\n  return 1;\n}\n' >"$scratch/tree/game/session/score.cpp"
}

expect_fail() {  # expect_fail <what> <pattern>
  if out=$("$check" --root "$scratch/tree" 2>&1); then
    echo "FAIL: $1 passed the check"
    exit 1
  fi
  if ! grep -q -E "$2" <<<"$out"; then
    echo "FAIL: $1 gave another reason: $out"
    exit 1
  fi
  [ "$(wc -l <<<"$out")" -eq 1 ] || { echo "FAIL: $1 took more than one line: $out"; exit 1; }
  echo "ok: $1: $out"
}

make_tree
"$check" --root "$scratch/tree" || { echo "FAIL: the clean tree did not pass"; exit 1; }
echo "ok: a clean tree passes"

make_tree
printf '#include "server/store/store.h"\n\nint Score() {\n  return Answer();\n}\n' >"$scratch/tree/game/session/score.cpp"
expect_fail "game including server" '^scripts/check: game/session/score.cpp:1 includes "server/store/store.h": game must not include server$'

# The same breach however it is spelled, and protocol/ reaching up into engine/: each names its line.
# what | file | its second include | the one line expected
breaches=(
  'angle brackets|game/session/score.cpp|#include <server/store/store.h>|^scripts/check: game/session/score.cpp:2 includes <server/store/store.h> in angle brackets: write "server/store/store.h"$'
  'a relative path|game/session/score.cpp|#include "../../server/store/store.h"|^scripts/check: game/session/score.cpp:2 includes "../../server/store/store.h" by a relative path into server: write "server/store/store.h"$'
  'a relative path down a layer|game/session/score.cpp|#include "../../engine/core/log.h"|^scripts/check: game/session/score.cpp:2 includes "../../engine/core/log.h" by a relative path into engine: write "engine/core/log.h"$'
  'protocol including engine|protocol/room_protocol.h|#include "engine/core/log.h"|^scripts/check: protocol/room_protocol.h:2 includes "engine/core/log.h": protocol must not include engine$'
)
for breach in "${breaches[@]}"; do
  IFS='|' read -r what file include expected <<<"$breach"
  make_tree
  printf '#pragma once\n%s\n\nint Score();\n' "$include" >"$scratch/tree/$file"
  expect_fail "$what" "$expected"
done

# A relative include inside its own layer, or an angle-bracket one of its own layer, is left alone.
make_tree
printf '#include <game/session/stage.h>\n#include "../session/stage.h"\n#include "game/session/stage.h"\n\nint Score() {\n  return 1;\n}\n' >"$scratch/tree/game/session/score.cpp"
"$check" --root "$scratch/tree" || { echo "FAIL: includes within a layer did not pass"; exit 1; }
echo "ok: relative and angle-bracket includes within a layer pass"

make_tree
printf 'int   Score( ) {return 1;}\n' >"$scratch/tree/game/session/score.cpp"
expect_fail "a misformatted file" '^scripts/check: game/session/score.cpp is not clang-format clean'
