#!/bin/bash
# The finished picture turned by hand in the window under a real X server: a drag with the
# left button and a notch of the wheel, through xdotool. After each, the wait's snapshot
# must equal pixel for pixel the finished picture of a new headless selection seen from
# where its caption says, at the zoom the notch gives, and the window must show it.
#
# Usage: turning_test.sh BINARY SOURCE_DIR. Uses $DISPLAY when set, else starts Xvfb.
set -euo pipefail
source "$(dirname "$0")/window_lib.sh" "$@"

set_up 1600x1200
sample_answers 180 5

start_program --snapshots "$work/turned"
type_answers
wait_title '^ORBIGON - press any key$'

# wait_snapshots N: until the window has written N snapshots.
wait_snapshots() {
  for _ in $(seq 600); do
    [ "$(ls "$work/turned"/*.png 2>/dev/null | wc -l)" -ge "$1" ] && return 0
    sleep 0.1
  done
  fail "the window wrote $(ls "$work/turned"/*.png 2>/dev/null | wc -l) snapshots, not $1"
}

# caption_viewpoint SNAPSHOT.txt: the viewpoint its caption shows, as the two answers.
caption_viewpoint() {
  awk 'NR == 2 { lat = substr($0, 71, 6) + 0; if (index($0, " S")) lat = -lat }
       NR == 3 { lon = substr($0, 70, 7) + 0; if (index($0, " W")) lon = 360 - lon }
       END { printf "%.2f %.2f\n", lat, lon }' "$1"
}

# check_turn ZOOM: the last snapshot against a new selection with its caption's viewpoint.
check_turn() {
  local last viewpoint
  last=$(ls "$work/turned"/*.txt | tail -1)
  read -r -a viewpoint < <(caption_viewpoint "$last")
  local fresh=("${answers[@]:0:6}" "$1" "${answers[@]:7:2}" "${viewpoint[@]}")
  rm -rf "$work/fresh"
  headless_snapshots fresh "${fresh[@]}"
  local expected
  expected=$(ls "$work/fresh"/*.png | tail -3 | head -1)
  differ=$(compare -metric AE "${last%.txt}.png" "$expected" null: 2>&1 || true)
  [ "$differ" = "0" ] ||
    fail "turned to ${viewpoint[*]} at zoom $1: $differ pixels differ from a new selection"
  read -r width height < <(window_size)
  expected_picture "$expected" "$width" "$height" "$work/expected.png"
  wait_shown "$work/expected.png"
  echo "turned to ${viewpoint[*]}, zoom $1: as a new selection"
}

# The window is at scale 2 on this screen: 256 x 96 window pixels are 128 x 48 picture
# pixels, 36 degrees west and 9 degrees north: from 35 N 20 E to 44 N 344 E.
read -r _ _ width height < <(window_geometry)
before=$(ls "$work/turned"/*.png | wc -l)
xdotool mousemove --window "$window" $((width / 2)) $((height / 2))
xdotool mousedown 1
xdotool mousemove --window "$window" $((width / 2 + 256)) $((height / 2 + 96))
xdotool mouseup 1
wait_snapshots $((before + 1))
grep -q 'Latitude   44.00. N' "$(ls "$work/turned"/*.txt | tail -1)" ||
  fail "after the drag the caption reads: $(sed -n 2,3p "$(ls "$work/turned"/*.txt | tail -1)")"
check_turn 2.5

# A notch forward: the zoom 2.5 / 1.25 = 2.
before=$(ls "$work/turned"/*.png | wc -l)
xdotool click --window "$window" 4
wait_snapshots $((before + 1))
check_turn 2

end_program
echo "window turning test passed"
