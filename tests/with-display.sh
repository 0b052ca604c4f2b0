#!/usr/bin/env bash
# Runs a command with an X display: the one set, or a private Xvfb that is
# ended with the command.
set -u
if [ -n "${DISPLAY:-}" ] && [ -z "${TARNVIK_OWN_XVFB:-}" ]; then
  exec "$@"
fi
dir=$(mktemp -d)
# Many suites start servers at once on a loaded machine: a server that names
# its display and is then gone, or not yet listening, is started again. A
# server left by its last client resets and refuses connections meanwhile:
# a suite that closes its display and opens it again would meet that.
number=""
for attempt in 1 2 3; do
  : >"$dir/display"
  exec 3>"$dir/display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset +extension GLX >"$dir/xvfb.log" 2>&1 &
  xpid=$!
  exec 3>&-
  for _ in $(seq 1 100); do
    [ -s "$dir/display" ] && break
    sleep 0.1
  done
  if [ -s "$dir/display" ]; then
    number=$(head -n1 "$dir/display")
    for _ in $(seq 1 50); do
      [ -S "/tmp/.X11-unix/X$number" ] && break
      sleep 0.1
    done
    if kill -0 "$xpid" 2>/dev/null && [ -S "/tmp/.X11-unix/X$number" ]; then
      break
    fi
  fi
  number=""
  kill "$xpid" 2>/dev/null
  wait "$xpid" 2>/dev/null
done
if [ -z "$number" ]; then
  echo "Xvfb did not start" >&2; cat "$dir/xvfb.log" >&2
  rm -rf "$dir"; exit 1
fi
export DISPLAY=":$number"
export LIBGL_ALWAYS_SOFTWARE=1
"$@"
rc=$?
kill "$xpid" 2>/dev/null
wait "$xpid" 2>/dev/null
rm -rf "$dir"
exit $rc
