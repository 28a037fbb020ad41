# Shared by the window tests: a private X server without a window manager, the program in
# it, and waits for what the window shows. Sourced by a test run as TEST BINARY SOURCE_DIR,
# with the test's arguments: `source window_lib.sh "$@"`.
#
# Every wait is for a state (a title, a picture, a geometry) with a generous limit, never a
# fixed sleep, so that the tests hold on a loaded machine.

binary=$1
source_dir=$2
work=$(mktemp -d)
program_pid=
xvfb_pid=
trap 'kill ${program_pid:-} ${xvfb_pid:-} 2>/dev/null || true; rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  if [ -s "$work/program.log" ]; then
    echo "--- the program's standard error:" >&2
    cat "$work/program.log" >&2
  fi
  exit 1
}

# start_x WIDTHxHEIGHT: a server of that size, unless $DISPLAY is already set. The server
# picks a free display number itself and writes it to fd 3, so that runs side by side never
# race for one.
start_x() {
  [ -n "${DISPLAY:-}" ] && return 0
  Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp >"$work/xvfb.log" 2>&1 3>"$work/display" &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || fail "Xvfb did not start"
  export DISPLAY=":$(head -1 "$work/display")"
  for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
}

# A run folder holding the data files.
make_run_folder() {
  mkdir -p "$work/run"
  cp "$source_dir/data/XYZMAP.DAT" "$source_dir/data/FIVESAT.DAT" "$work/run/"
}

# set_up WIDTHxHEIGHT: the server (start_x) and the run folder.
set_up() {
  start_x "$1"
  make_run_folder
}

# sample_answers SPAN STEP: $answers, a selection of the sample satellites: world map, epoch
# date and time, SPAN minutes in steps of STEP, zoom, file, straight through (no single
# step), viewpoint latitude and longitude.
sample_answers() {
  answers=(y "6,15,1995" "23,50,0" 0 "$1" "$2" 2.5 fivesat.dat n 35 20)
}

# type_answers: past the title screen, then $answers typed.
type_answers() {
  press space
  answer "${answers[@]}"
}

# start_program ARGUMENTS...: the program in $work/run, its standard error in
# $work/program.log; sets $window once the window is shown and has the keyboard.
start_program() {
  (cd "$work/run" && exec "$binary" "$@") >"$work/program.out" 2>"$work/program.log" &
  program_pid=$!
  window=$(xdotool search --sync --onlyvisible --name '^ORBIGON' | head -1)
  [ -n "$window" ] || fail "no window"
  xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
}

title() {
  xdotool getwindowname "$window" 2>/dev/null || true
}

# wait_title REGEX [SECONDS]: until the window's title matches (default 120 s).
wait_title() {
  local deadline=$(( SECONDS + ${2:-120} ))
  while [ "$SECONDS" -lt "$deadline" ]; do
    [[ "$(title)" =~ $1 ]] && return 0
    sleep 0.1
  done
  fail "title never matched '$1'; it reads '$(title)'"
}

# press KEY...: each pressed and released. A key that ends the program closes the window
# before its release, which then fails: what follows checks what the key did.
press() {
  xdotool key --window "$window" --delay 50 "$@" 2>/dev/null || true
}

# answer TEXT...: each text typed, then Enter.
answer() {
  local text
  for text in "$@"; do
    xdotool type --window "$window" --delay 30 "$text" 2>/dev/null &&
      xdotool key --window "$window" Return 2>/dev/null || fail "no window to type $text in"
  done
}

# end_program: the finished picture left with a key, "n" to another selection; the program
# must end with status 0.
end_program() {
  press space
  # The Enter ends the program: the window may be gone before the key is released.
  xdotool type --window "$window" --delay 30 n 2>/dev/null || fail "no window to type n in"
  press Return
  wait_exit 0
}

# wait_exit STATUS: until the program ends, which must be with STATUS.
wait_exit() {
  local status=0
  for _ in $(seq 600); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
  wait "$program_pid" || status=$?
  program_pid=
  [ "$status" -eq "$1" ] || fail "program ended with status $status, not $1"
}

# headless_snapshots FOLDER ANSWER...: the same answers headless, after the title screen's
# key, and the closing answer "n"; snapshots into $work/FOLDER.
headless_snapshots() {
  local folder=$1
  shift
  {
    printf ' '
    printf '%s\n' "$@"
    printf ' n\n'
  } >"$work/$folder.keys"
  (cd "$work/run" && "$binary" --headless --keys "$work/$folder.keys" --snapshots "$work/$folder") \
    >/dev/null 2>&1 || fail "headless run failed"
}

# expected_picture SNAPSHOT WIDTH HEIGHT OUT: the snapshot as a window of that size shows it,
# at the largest whole scale that fits, centred on black.
expected_picture() {
  local scale=$(( $2 / 640 < $3 / 480 ? $2 / 640 : $3 / 480 ))
  convert "$1" -scale "$((scale * 100))%" -background black -gravity center -extent "${2}x${3}" \
    "$4"
}

window_size() {
  xwininfo -id "$window" | awk '/^  Width:/ {w = $2} /^  Height:/ {h = $2} END {print w, h}'
}

window_geometry() {
  xwininfo -id "$window" |
    awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
         /^  Width:/ {w = $2} /^  Height:/ {h = $2} END {print x, y, w, h}'
}

# wait_shown EXPECTED.png [SECONDS]: until a capture of the window equals the image.
wait_shown() {
  local deadline=$(( SECONDS + ${2:-120} )) differ=
  while [ "$SECONDS" -lt "$deadline" ]; do
    import -window "$window" "$work/shown.png" 2>/dev/null || true
    differ=$(compare -metric AE "$work/shown.png" "$1" null: 2>&1 || true)
    [ "$differ" = "0" ] && return 0
    sleep 0.25
  done
  fail "the window never showed $(basename "$1") ($differ pixels differ, window $(window_size))"
}
