#!/bin/bash
# The window front end under a real X server: a whole selection is typed through the
# server, the F12 screenshot must equal the headless snapshot of the same answers pixel
# for pixel, and the window itself, captured through the server, must show that frame
# buffer at the window's scale.
#
# Usage: window_test.sh BINARY SOURCE_DIR. Uses $DISPLAY when set, else starts Xvfb.
set -euo pipefail

binary=$1
source_dir=$2
work=$(mktemp -d)
trap 'kill ${program_pid:-} ${xvfb_pid:-} 2>/dev/null || true; rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

if [ -z "${DISPLAY:-}" ]; then
  # The server picks a free display number itself and writes it to fd 3, so that runs
  # side by side never race for one.
  Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp >"$work/xvfb.log" 2>&1 3>"$work/display" &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || fail "Xvfb did not start"
  export DISPLAY=":$(head -1 "$work/display")"
  for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
fi

cp "$source_dir/data/XYZMAP.DAT" "$source_dir/data/FIVESAT.DAT" "$work/"
mkdir "$work/run"
cp "$work/XYZMAP.DAT" "$work/FIVESAT.DAT" "$work/run/"

# The answers: world map, epoch date and time, span and step, zoom, file, single step,
# viewpoint latitude and longitude.
answers=(y "6,15,1995" "23,50,0" 0 720 5 2.5 fivesat.dat n 35 20)

cd "$work/run"
"$binary" >"$work/program.log" 2>&1 &
program_pid=$!

window=$(xdotool search --sync --onlyvisible --name '^ORBIGON$' | head -1)
[ -n "$window" ] || fail "no window"
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
sleep 0.5

xdotool key --window "$window" --delay 50 space
for answer in "${answers[@]}"; do
  xdotool type --window "$window" --delay 30 "$answer"
  xdotool key --window "$window" Return
done
xdotool key --window "$window" F12

# The screenshot is written when the program reads F12, at the wait after the picture.
for _ in $(seq 600); do
  shot=$(ls orbigon-*.png 2>/dev/null | head -1 || true)
  [ -n "$shot" ] && break
  sleep 0.1
done
[ -n "$shot" ] || fail "F12 wrote no screenshot"
sleep 0.5
import -window "$window" "$work/window.png"

xdotool key --window "$window" space
xdotool type --window "$window" --delay 30 n
xdotool key --window "$window" Return
status=0
for _ in $(seq 100); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
wait "$program_pid" || status=$?
program_pid=
[ "$status" -eq 0 ] || fail "program ended with status $status: $(cat "$work/program.log")"

# The same answers, headless.
{
  printf ' '
  for answer in "${answers[@]}"; do printf '%s\n' "$answer"; done
  printf ' n\n'
} >"$work/keys.txt"
cd "$work"
"$binary" --headless --keys keys.txt --snapshots snapshots >/dev/null 2>&1 ||
  fail "headless run failed"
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
