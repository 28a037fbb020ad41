#!/bin/bash
# The window front end under a real X server: a whole selection is typed through the
# server, the F12 screenshot must equal the headless snapshot of the same answers pixel
# for pixel, and the window itself, captured through the server, must show that frame
# buffer at the window's scale.
#
# Usage: whole_selection_test.sh BINARY SOURCE_DIR. Uses $DISPLAY when set, else starts Xvfb.
set -euo pipefail
source "$(dirname "$0")/window_lib.sh" "$@"

set_up 1600x1200
sample_answers 720 5

start_program
type_answers
wait_title '^ORBIGON - press any key$'
press F12

cd "$work/run"
for _ in $(seq 600); do
  shot=$(ls orbigon-*.png 2>/dev/null | head -1 || true)
  [ -n "$shot" ] && break
  sleep 0.1
done
[ -n "$shot" ] || fail "F12 wrote no screenshot"
sleep 0.5
import -window "$window" "$work/window.png"

end_program

# The same answers, headless.
headless_snapshots snapshots "${answers[@]}"
cd "$work"
# The picture is the snapshot of the wait after the display loop: the third from last.
picture=$(ls snapshots/*.png | tail -3 | head -1)

identify -format '%w %h\n' "run/$shot" | grep -qx '640 480' || fail "screenshot is not 640 x 480"
differ=$(compare -metric AE "run/$shot" "$picture" null: 2>&1 || true)
[ "$differ" = "0" ] || fail "F12 screenshot differs from the headless snapshot in $differ pixels"

# The window's picture is the frame buffer at the window's scale, centred.
read -r width height < <(identify -format '%w %h\n' window.png)
scale=$(( width / 640 < height / 480 ? width / 640 : height / 480 ))
[ "$scale" -ge 1 ] || fail "window smaller than the picture: ${width}x${height}"
convert "run/$shot" -scale "$((scale * 100))%" expected.png
offset_x=$(( (width - 640 * scale) / 2 ))
offset_y=$(( (height - 480 * scale) / 2 ))
convert window.png -crop "$((640 * scale))x$((480 * scale))+$offset_x+$offset_y" +repage shown.png
differ=$(compare -metric AE shown.png expected.png null: 2>&1 || true)
[ "$differ" = "0" ] || fail "window shows a different picture ($differ pixels differ, scale $scale)"

echo "window test passed: ${width}x${height} window, scale $scale"
