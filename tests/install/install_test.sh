#!/bin/sh
# Installs the build into a fresh prefix and runs the installed program from a folder of
# its own: it must find its world map in PREFIX/share/orbigon, and have its manual page
# and desktop entry beside it.
# usage: install_test.sh BUILD_DIR SOURCE_DIR
set -eu
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
[ -x "$prefix/bin/orbigon" ] || fail "no bin/orbigon"
for file in XYZMAP.DAT SAMPLES.TLE ONESAT.DAT; do
  [ -f "$prefix/share/orbigon/$file" ] || fail "no share/orbigon/$file"
done
man_page=$prefix/share/man/man1/orbigon.1
[ -f "$man_page" ] || fail "no manual page"
grep -q '^\.TH ORBIGON 1' "$man_page" || fail "the manual page has no title"
grep -q -- '--picture FILE' "$man_page" || fail "the manual page lacks the help's options"
if command -v man >/dev/null 2>&1; then
  MANWIDTH=80 man -l "$man_page" 2>/dev/null | grep -q 'exit status' ||
    fail "man cannot show the manual page"
fi
desktop=$prefix/share/applications/orbigon.desktop
grep -q '^Exec=orbigon %f$' "$desktop" || fail "the desktop entry does not open a file"
grep -q '^MimeType=application/x-tle;.*application/x-omm+json;' "$desktop" ||
  fail "the desktop entry lacks the catalogue files' types"
[ -f "$prefix/share/mime/packages/orbigon.xml" ] || fail "no MIME types"
if command -v update-mime-database >/dev/null 2>&1; then
  # The MIME database's own tool checks the types and builds the database of each.
  XDG_DATA_DIRS="$prefix/share" XDG_DATA_HOME="$prefix/share" update-mime-database "$prefix/share/mime" 2>"$work/mime.err" || fail "$(cat "$work/mime.err")"
  ! grep -q . "$work/mime.err" || fail "MIME types: $(cat "$work/mime.err")"
  [ -f "$prefix/share/mime/application/x-tle.xml" ] || fail "the TLE type was not taken"
fi

# Run from an unrelated folder with a catalogue file and no map of its own.
mkdir "$work/elsewhere"
cp "$source/data/SAMPLES.TLE" "$work/elsewhere/stations.tle"
cd "$work/elsewhere"
run() {
  "$prefix/bin/orbigon" --headless --snapshots "$1" --picture "$1.png" \
    --epoch 2019-12-09T16:38:29Z --objects 25544 --span 10 stations.tle 2>"$1.err" ||
    fail "the installed program ended with $? ($(cat "$1.err"))"
}
run found
grep -qx '? Y' found/0002.txt || fail "the installed world map was not found"
[ -s found.png ] || fail "no picture"

# Without its data folder it has no map to offer.
mv "$prefix/share/orbigon" "$prefix/share/orbigon-away"
run missing
grep -qx '? N' missing/0002.txt || fail "a world map was offered that is not there"
echo "installed and run from $work/elsewhere"
