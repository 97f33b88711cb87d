#!/usr/bin/env bash
# Makes the README's pictures in docs/images/ with hostsim, from the build
# (scripts/setup.sh first): the pad at midday with its platforms open and the
# mobile tower at the launch position, the platforms closed and open from one
# camera (with a rocket-sized marker at the launch point and captions), the
# player's manual's pictures, the timeline of the mobile tower's
# 0 -> 300 m move, the control dialog and the two scenario editor pages.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
hostsim=build/root/hostsim
pad=tests/pictures/fixtures/PadClosed.scn
out=docs/images
mkdir -p "$out"

# Platforms 1 and 2 by family commands, platform 3 by the control dialog
# (open on the first step); the mobile tower placed at 300 m at once, its rig
# opened; half a minute for every motion to end.
"$hostsim" "$pad" -q \
  -c "family Pad39A Command 8" -c "family Pad39A Command 7" -c "step 1" -c "click Pad39A 1022" \
  -c "family Pad39A_t2 CommandEx 0 13" -c "family Pad39A_t2 Command 15" -c "run 30" \
  -c "render Pad39A $out/pad-open.png 150,95,-150:-0.62,-0.33,1 1200x700" \
  -c "render Pad39A $out/platforms-open.png 40,75,-45:-1,-0.55,0.75 900x600 rocket=76 label=OPEN:_swung_back,_clear_of_the_rocket" >/dev/null

# The same camera on the platforms closed, the mobile tower placed at 300 m as above.
"$hostsim" "$pad" -q -c "family Pad39A_t2 CommandEx 0 13" -c "step 1" \
  -c "render Pad39A $out/platforms-closed.png 40,75,-45:-1,-0.55,0.75 900x600 rocket=76 label=CLOSED:_the_platforms_reach_the_rocket" >/dev/null

# The move from the service station to the launch position, in steps of 0.02 s.
"$hostsim" "$pad" -q --dt 0.02 -c "family Pad39A_t2 CommandEx 1 13" -c "run 220" \
  --timeline build/rail-move.csv --plot "$out/rail-move.png" >/dev/null

# The control dialog with "launch position" picked, and the editor pages.
"$hostsim" "$pad" -q -c "step 1" -c "click Pad39A 1019" -c "dialog Pad39A --png $out/control-dialog.png" \
  -c "editor Pad39A" -c "page Main tower" -c "show --png $out/editor-main.png" \
  -c "page Mobile tower" -c "show --png $out/editor-mobile.png" >/dev/null

# The player's manual's pictures, where docs/player.md's links find them.
scripts/manual.sh build/manual "$out"

ls -l "$out"
