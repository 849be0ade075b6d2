#!/usr/bin/env bash
# Runs a command on a private X server. Exits 77 (reported as skipped) only
# when no X server can be had at all.
set -euo pipefail
if command -v xvfb-run >/dev/null 2>&1; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$@"
fi
if [ -n "${DISPLAY:-}" ]; then
  exec "$@"
fi
echo "Xvfb (xvfb-run) is not installed: end-to-end tests skipped" >&2
exit 77
