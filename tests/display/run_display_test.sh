#!/usr/bin/env bash
# The display test: a few seconds of the game under Xvfb, its last frame checked against the
# layout the game reports. Skips (exit 77) where there is no xvfb-run.
# Usage: run_display_test.sh SORTSMASH SCREENSHOT_CHECK OUTDIR
set -euo pipefail
game=$1 check=$2 out=$3
if ! command -v xvfb-run >/dev/null; then
  echo "xvfb-run is missing: display test skipped"
  exit 77
fi
mkdir -p "$out"
rm -f "$out/shot.png" "$out/shot.layout.json"
extra=()
"$game" --help | grep -q -- "--autoplay" && extra+=(--autoplay)
export SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
export HOME="$out" XDG_DATA_HOME="$out/data"
xvfb-run -a -s "-screen 0 1280x720x24" \
  "$game" --window 1280x720 --screenshot "$out/shot.png" --frames 300 --seed 7 --mute "${extra[@]}"
"$check" "$out/shot.png" "$out/shot.layout.json" 1280 720
