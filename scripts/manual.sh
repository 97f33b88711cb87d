#!/usr/bin/env bash
# Makes the player's HTML manual (Doc/ZelmarGRVK/ of the release) from
# docs/player.md: renders the manual's pictures of the pad with hostsim from
# the build (scripts/setup.sh first), draws the plan of the rails, and turns
# the Markdown into HTML with tools/manual/make_manual.py (Debian's
# python3-markdown).
#
#   scripts/manual.sh OUT_DIR [PICTURES_DIR]
#
# OUT_DIR receives ZelmarGRVK.html and its images/. The renders are made into
# PICTURES_DIR (default: build/manual-pictures); scripts/pictures.sh makes
# them into docs/images/, where the Markdown's own links find them.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:?usage: scripts/manual.sh OUT_DIR [PICTURES_DIR]}
pics=${2:-build/manual-pictures}
. scripts/lib/packages.sh
ensure_packages python3-markdown
[ -x build/root/hostsim ] || scripts/setup.sh
hostsim=build/root/hostsim
scn=build/root/Scenarios/Zelmar
mkdir -p "$pics"

# The marker: a rocket of the size the pad is built for, 76 m tall and about
# 5 m across, whose top the platforms reach. Captions name what each shows.
rocket=rocket=76
# The pad by day, ready for launch: platforms open, mobile tower at 300 m.
# (The editor page's buttons set the platforms at once; Atlantis has the
# focus, so the control dialog does not open by itself.)
open_platforms=(-c "editor Pad39A" -c "page Main tower" -c "click 1007" -c "click 1011" -c "click 1022")
"$hostsim" "$scn/Atlantis by day.scn" -q "${open_platforms[@]}" -c "family Pad39A_t2 CommandEx 0 13" -c "step 1" \
  -c "render Pad39A $pics/manual-pad-ready.png 150,95,-150:-0.62,-0.33,1 1000x620 $rocket label=Ready:_platforms_open,_mobile_tower_at_300_m" \
  >/dev/null
# The platforms closed and open, from one camera beside the tower.
view=58,88,-64:-1,-0.55,0.75
"$hostsim" "$scn/Atlantis by day.scn" -q -c "family Pad39A_t2 CommandEx 0 13" -c "step 1" \
  -c "render Pad39A $pics/manual-platforms-closed.png $view 800x540 $rocket label=CLOSED:_the_platforms_reach_the_rocket" \
  "${open_platforms[@]}" -c "step 1" \
  -c "render Pad39A $pics/manual-platforms-open.png $view 800x540 $rocket label=OPEN:_swung_back,_clear_of_the_rocket" \
  >/dev/null
# The mobile tower at each station, seen from the side (the rails run to the right).
for s in "12 service 0 m:_service_position" "11 setting 110 m:_setting_rocket_on_launch_pad" \
         "13 launch 300 m:_launch_position" "14 farthest 410 m:_farthest_position"; do
  set -- $s
  "$hostsim" "$scn/Atlantis by day.scn" -q -c "family Pad39A_t2 CommandEx 0 $1" -c "step 1" \
    -c "render Pad39A $pics/manual-station-$2.png side 900x300 $rocket label=$3_$4" >/dev/null
done
# At night the floodlights burn (the night render's own light; see docs/pictures.md).
"$hostsim" "$scn/Atlantis at night.scn" -q -c "step 1" \
  -c "render Pad39A $pics/manual-pad-night.png iso 1000x620 $rocket label=At_night:_the_floodlights_burn" >/dev/null
# The ground elevation: the pad on the ground at 6 m, floating at 50 m.
for e in 6 50; do
  "$hostsim" "$scn/Atlantis by day.scn" -q -c "editor Pad39A" -c "page Main tower" -c "type 1014 $e" -c "click 1001" \
    -c "step 1" -c "render Pad39A $pics/manual-elevation-$e.png front 600x420 label=Ground_elevation_$e.0_m" >/dev/null
done
/usr/bin/python3 tools/manual/plan.py docs/player.md "$pics/manual-plan.svg"

version=$(sed -n 's/.*VALUE "ProductVersion", "\([0-9.]*\)".*/\1/p' resources/ZelmarGRVKtower.rc)
/usr/bin/python3 tools/manual/make_manual.py docs/player.md "$pics:docs/images" "$out" "$version" LICENSE >/dev/null
echo "Manual: $out/ZelmarGRVK.html"
