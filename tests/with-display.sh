#!/usr/bin/env bash
# Runs a command with an X display: the one set, or a private Xvfb that is
# ended with the command.
set -u
if [ -n "${DISPLAY:-}" ] && [ -z "${TARNVIK_OWN_XVFB:-}" ]; then
  exec "$@"
fi
dir=$(mktemp -d)
exec 3>"$dir/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp +extension GLX >"$dir/xvfb.log" 2>&1 &
xpid=$!
for _ in $(seq 1 100); do
  [ -s "$dir/display" ] && break
  sleep 0.1
done
if [ ! -s "$dir/display" ]; then
  echo "Xvfb did not start" >&2; cat "$dir/xvfb.log" >&2
  kill "$xpid" 2>/dev/null; rm -rf "$dir"; exit 1
fi
export DISPLAY=":$(head -n1 "$dir/display")"
export LIBGL_ALWAYS_SOFTWARE=1
"$@"
rc=$?
kill "$xpid" 2>/dev/null
wait "$xpid" 2>/dev/null
rm -rf "$dir"
exit $rc
