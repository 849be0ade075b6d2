#!/usr/bin/env bash
# Runs a command on a private X server. Exits 77 (reported as skipped) only
# when no X server can be had at all.
#
# Xvfb picks a free display itself (-displayfd) and tells which: runs started
# side by side, here or by other builds on the machine, never share a server,
# which choosing a number before starting the server (xvfb-run -a) cannot
# promise.
set -euo pipefail
if command -v Xvfb >/dev/null 2>&1; then
  display_file="$(mktemp)"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
  server=$!
  trap 'kill "$server" 2>/dev/null || true; rm -f "$display_file"' EXIT
  for _ in $(seq 100); do
    [ -s "$display_file" ] && break
    kill -0 "$server" 2>/dev/null || break
    sleep 0.1
  done
  if [ -s "$display_file" ]; then
    export DISPLAY=":$(head -n1 "$display_file")"
    status=0
    "$@" || status=$?
    exit "$status"
  fi
  echo "Xvfb did not start; trying xvfb-run" >&2
fi
if command -v xvfb-run >/dev/null 2>&1; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$@"
fi
if [ -n "${DISPLAY:-}" ]; then
  exec "$@"
fi
echo "Xvfb (xvfb-run) is not installed: end-to-end tests skipped" >&2
exit 77
