#!/bin/bash
# One whole headless selection (world map, five satellites, a day in ten-minute steps,
# then "n" to the closing question) under valgrind's memcheck: any error or leak fails.
# Usage: valgrind_selection.sh BINARY SOURCE_DIR
set -euo pipefail
binary=$1
source_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$source_dir/data/XYZMAP.DAT" "$source_dir/data/FIVESAT.DAT" "$work/"
cd "$work"
printf ' y\n12,22,2026\n0,0,0\n0\n1440\n10\n4.5\nfivesat.dat\nn\n35\n330\n n\n' >keys.txt
status=0
valgrind --quiet --error-exitcode=99 --leak-check=full --show-leak-kinds=definite,indirect \
  --errors-for-leak-kinds=definite,indirect \
  "$binary" --headless --keys keys.txt --snapshots snapshots --ephemeris eph.csv || status=$?
[ "$status" -eq 0 ] || { echo "FAIL: exit status $status under valgrind" >&2; exit 1; }
rows=$(($(wc -l <eph.csv) - 1))
[ "$rows" -eq $((5 * 145)) ] || { echo "FAIL: $rows ephemeris rows" >&2; exit 1; }
echo "valgrind: whole selection clean ($rows ephemeris rows)"
