#!/bin/bash
# What the window says and which keys it takes, through three selections in one run: a
# long run whose keys, typed while the picture grows, are dropped instead of ending the
# finished picture's wait, while F12 saves the growing picture at once; a single-step run; a missing elements file, which standard error
# explains. The title tells each state: the progress while the picture grows, what a key
# does at a wait, and how the program ends after a fatal message.
#
# Usage: states_test.sh BINARY SOURCE_DIR. Uses $DISPLAY when set, else starts Xvfb.
set -euo pipefail
source "$(dirname "$0")/window_lib.sh" "$@"

set_up 1600x1200
# About six years in minute steps: a few seconds of drawing, longer under the sanitizers.
sample_answers 3000000 1

start_program --screenshots ../shots
wait_title '^ORBIGON - press any key$'
press space
wait_title '^ORBIGON$'
answer "${answers[@]}"
wait_title '^ORBIGON - [0-9]+ %$'

# Keys typed while the picture grows: any of them, kept, would end the wait after it.
press Escape x space Return q 1
[[ "$(title)" =~ %$ ]] || fail "the run was over before its keys were typed"

# The progress only goes up until the finished picture's wait; F12, pressed as soon as the
# title has shown it once (the whole run takes a few seconds), saves the growing picture
# into the --screenshots folder at once, and says so in the title and on standard error.
seen=()
mid_run=
deadline=$(( SECONDS + 300 ))
while [ "$SECONDS" -lt "$deadline" ]; do
  now=$(title)
  [ "$now" = "ORBIGON - press any key" ] && break
  [ "$now" = "ORBIGON" ] && fail "keys typed while the picture grew ended the wait after it"
  if [ -z "$mid_run" ] && [ "${#seen[@]}" -ge 1 ]; then
    press F12
    [[ "$(title)" =~ (%|\.png)$ ]] || fail "the run was over before F12 was pressed"
    wait_title '^ORBIGON - saved orbigon-[0-9]{8}-[0-9]{6}(-[0-9]+)?\.png$' 60
    mid_run=$(ls "$work/shots")
    [ "$(title)" = "ORBIGON - saved $mid_run" ] || fail "the title names '$(title)', not $mid_run"
    grep -qxF "orbigon: screenshot $mid_run written in $work/shots" "$work/program.log" ||
      fail "standard error does not say where $mid_run went"
    continue
  fi
  [ "$now" = "ORBIGON - saved $mid_run" ] && sleep 0.1 && continue
  [[ "$now" =~ ^ORBIGON\ -\ ([0-9]+)\ %$ ]] || fail "title '$now' while the picture grows"
  seen+=("${BASH_REMATCH[1]}")
  sleep 0.1
done
[ "$now" = "ORBIGON - press any key" ] || fail "no wait after the picture; title '$now'"
[ -n "$mid_run" ] || fail "the run was over before F12 could be pressed: ${seen[*]}"
distinct=$(printf '%s\n' "${seen[@]}" | uniq | wc -l)
printf '%s\n' "${seen[@]}" | sort -n -c 2>/dev/null || fail "the progress went back: ${seen[*]}"

# The finished picture stays, waiting, although six keys were typed before it.
sleep 2
[ "$(title)" = "ORBIGON - press any key" ] || fail "the finished picture's wait ended unasked"
kill -0 "$program_pid" 2>/dev/null || fail "the program ended at the finished picture"

# The picture saved during the run is not the finished one.
press F12
for _ in $(seq 600); do [ "$(ls "$work/shots" | wc -l)" -eq 2 ] && break; sleep 0.1; done
finished=$(ls "$work/shots" | grep -vxF "$mid_run" || true)
[ -n "$finished" ] || fail "F12 at the finished picture saved nothing"
differ=$(compare -metric AE "$work/shots/$mid_run" "$work/shots/$finished" null: 2>&1 || true)
[ "$differ" != "0" ] || fail "the screenshot taken during the run shows the finished picture"
press space
wait_title '^ORBIGON$'

# Another selection, single step: each displayed step waits for its key.
answer y
wait_title '^ORBIGON - press any key$'
press space
answer y "6,15,1995" "23,50,0" 10 60 10 2.5 fivesat.dat y 35 20
wait_title '^ORBIGON - Enter: next step, X: stop$'
press Return
wait_title '^ORBIGON - Enter: next step, X: stop$'
press x
wait_title '^ORBIGON$'

# Another, with a file that is not there: the message stays until a key ends the program.
answer y
wait_title '^ORBIGON - press any key$'
press space
answer y "6,15,1995" "23,50,0" 0 60 10 2.5 nosuch.dat n
wait_title '^ORBIGON - press any key to end$'
# The screen says "File not found"; standard error also says where it was looked for.
grep -qxF "orbigon: File not found: no file NOSUCH.DAT in $work/run, in any letter case" \
  "$work/program.log" || fail "standard error does not say where the file was looked for"
press space
wait_exit 1
echo "states test passed: progress ${seen[0]} to ${seen[-1]} % in ${distinct} steps"
