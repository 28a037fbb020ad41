#!/bin/bash
# A run without a window loads neither SDL nor Xlib: --version, --help and a headless run
# ask the dynamic loader for no such library, while a window (on SDL's dummy driver, so
# that no display is needed) does load SDL, which shows that the loader's report is read
# right.
#
# Usage: lean_start_test.sh BINARY
set -euo pipefail
binary=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The libraries the run of "$@" loaded, one name a line.
loaded() {
  (cd "$work" && LD_DEBUG=libs LD_DEBUG_OUTPUT="$work/ld" "$@" </dev/null >/dev/null 2>&1) || true
  cat "$work"/ld.* 2>/dev/null | sed -n 's/.*calling init: \(.*\)$/\1/p' | xargs -r -n1 basename
  rm -f "$work"/ld.*
}

printf ' ' >"$work/title.keys"
for run in "--version" "--help" "--headless --keys title.keys"; do
  # shellcheck disable=SC2086
  libraries=$(loaded "$binary" $run)
  [ -n "$libraries" ] || fail "no report of the libraries loaded by $run"
  if grep -E '^lib(SDL2|X11)' <<<"$libraries"; then
    fail "$run loaded a window library"
  fi
done

libraries=$(SDL_VIDEODRIVER=dummy loaded timeout 2 "$binary" --keys title.keys)
grep -q '^libSDL2' <<<"$libraries" || fail "a window did not load SDL: $libraries"
echo "lean start test passed"
