#!/usr/bin/env bash
# The display test: seconds of an autoplayed game under Xvfb, once the bot has placed the belt
# (the game runs from about frame 500), the last frame checked against the layout the game
# reports, and the autoplay's JSON line checked. The belt must show in every frame tried; the frames step on until one has a prop in
# view, since the belt is sometimes empty. Skips (exit 77) without xvfb-run.
# Usage: run_display_test.sh SORTSMASH SCREENSHOT_CHECK OUTDIR
set -euo pipefail
game=$1 check=$2 out=$3
if ! command -v xvfb-run >/dev/null; then
  echo "xvfb-run is missing: display test skipped"
  exit 77
fi
mkdir -p "$out"
extra=()
"$game" --help | grep -q -- "--autoplay" && extra+=(--autoplay)
export SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
export HOME="$out" XDG_DATA_HOME="$out/data"
for frames in 620 740 860 980 1100 1220 1340 1460 1580 1700 1820; do
  rm -f "$out/shot.png" "$out/shot.layout.json"
  xvfb-run -a -s "-screen 0 1280x720x24" \
    "$game" --window 1280x720 --screenshot "$out/shot.png" --frames "$frames" --seed 7 --mute "${extra[@]}" \
    >"$out/game.log" 2>&1 || { cat "$out/game.log"; exit 1; }
  # The window's autoplay prints the line a headless one does, here with the placement walked.
  if [ ${#extra[@]} -gt 0 ] && ! grep -q '^{"games":0,"score":.*"placements":\["Safety warning",' "$out/game.log"; then
    echo "the window's autoplay printed no JSON line"; cat "$out/game.log"; exit 1
  fi
  status=0
  "$check" "$out/shot.png" "$out/shot.layout.json" 1280 720 || status=$?
  [ "$status" -eq 3 ] && continue
  echo "frame $frames"
  exit "$status"
done
echo "no prop came into view in any frame tried"
exit 1
