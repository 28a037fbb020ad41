#!/bin/bash
# Full screen on an X server without a window manager: F11 makes the window cover the whole
# display with the picture at the largest whole scale, centred on black; Alt+Enter brings
# the window back where and as large as it was, showing the picture as before. Each capture
# is compared with the headless snapshot of the same answers. A window cannot be made
# smaller than the screen at scale 1.
#
# Usage: full_screen_test.sh BINARY SOURCE_DIR. Uses $DISPLAY when set, else starts Xvfb.
set -euo pipefail
source "$(dirname "$0")/window_lib.sh" "$@"

# Windowed the picture is at scale 2 (1280 x 960), full screen at scale 3 (1920 x 1440).
set_up 2000x1500
sample_answers 720 5
headless_snapshots snapshots "${answers[@]}"
picture=$(ls "$work"/snapshots/*.png | tail -3 | head -1)

start_program
read -r _ _ display_width display_height < <(xwininfo -root | awk '/^  Width:/ {w = $2}
  /^  Height:/ {h = $2} END {print 0, 0, w, h}')
read -r x y width height < <(window_geometry)
expected_picture "$picture" "$width" "$height" "$work/windowed.png"
expected_picture "$picture" "$display_width" "$display_height" "$work/full.png"

type_answers
wait_shown "$work/windowed.png"

press F11
wait_shown "$work/full.png"
[ "$(window_geometry)" = "0 0 $display_width $display_height" ] ||
  fail "full screen window at $(window_geometry), not over the display"

press alt+Return
wait_shown "$work/windowed.png"
[ "$(window_geometry)" = "$x $y $width $height" ] ||
  fail "window back at $(window_geometry), not at $x $y $width $height"

# Another client shrinks the window; with no window manager to refuse, the window itself
# grows back to 640 x 480.
xdotool windowsize "$window" 300 200
for _ in $(seq 600); do [ "$(window_size)" = "640 480" ] && break; sleep 0.1; done
[ "$(window_size)" = "640 480" ] || fail "window left at $(window_size)"
expected_picture "$picture" 640 480 "$work/smallest.png"
wait_shown "$work/smallest.png"

end_program
echo "full screen test passed: ${width}x${height} window, ${display_width}x${display_height} display"
