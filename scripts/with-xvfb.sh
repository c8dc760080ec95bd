#!/usr/bin/env bash
# Runs a command under a private Xvfb server, so window and GL tests have a display of their own.
# The server picks a free display number itself (-displayfd), so several runs at once never share
# or race for one; it is stopped when the command ends, whatever the outcome.
set -u

workdir=$(mktemp -d)
trap 'rm -rf "$workdir"' EXIT
mkfifo "$workdir/displayfd"

Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$workdir/displayfd" \
  >"$workdir/xvfb.log" 2>&1 &
xvfb_pid=$!
trap 'kill $xvfb_pid 2>/dev/null; wait $xvfb_pid 2>/dev/null; rm -rf "$workdir"' EXIT

# The server writes its display number once it is ready to accept clients.
if ! read -r -t 20 number <"$workdir/displayfd" || [ -z "$number" ]; then
  echo "with-xvfb: Xvfb did not start:" >&2
  cat "$workdir/xvfb.log" >&2
  exit 1
fi

export DISPLAY=":$number"
export SDL_VIDEODRIVER=x11
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
"$@"
