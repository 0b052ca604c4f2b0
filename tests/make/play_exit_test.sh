#!/bin/sh
# `make play` treats the game's exit code 1 (a normal quit) as success and
# still fails on any other code. Runs the play target on a stand-in program.
set -u
src="$1"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/run"
status=0
for case in "0 0" "1 0" "2 fail" "3 fail" "139 fail"; do
  set -- $case
  printf '#!/bin/sh\nexit %s\n' "$1" > "$tmp/run/tarnvik.dat"
  chmod +x "$tmp/run/tarnvik.dat"
  make -s -C "$src" -o build play BUILD="$tmp" >/dev/null 2>&1
  rc=$?
  if [ "$2" = 0 ] && [ $rc -ne 0 ]; then echo "exit $1: make failed ($rc)"; status=1; fi
  if [ "$2" = fail ] && [ $rc -eq 0 ]; then echo "exit $1: make reported success"; status=1; fi
done
exit $status
