#!/usr/bin/env bash
# scripts/check on scratch trees: a clean one passes; an include of server/ from game/ and a file
# that clang-format would change each fail with their one-line reason.
set -euo pipefail
check=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

make_tree() {
  rm -rf "$scratch/tree" && mkdir -p "$scratch/tree/game/session" "$scratch/tree/server/store"
  cp "$(dirname "$check")/../.clang-format" "$scratch/tree/"
  printf '#pragma once\n\nint Answer();\n' >"$scratch/tree/server/store/store.h"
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

make_tree
printf 'int   Score( ) {return 1;}\n' >"$scratch/tree/game/session/score.cpp"
expect_fail "a misformatted file" '^scripts/check: game/session/score.cpp is not clang-format clean'
