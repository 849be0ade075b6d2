#!/usr/bin/env bash
# Installs what is missing, builds Release and runs Sunvale's main job.
# With no arguments it renders the built-in sample picture to sunvale-demo.jpg;
# otherwise the arguments go to sunvale-render (see README.md).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/tools/build.sh"
if [ $# -eq 0 ]; then
  exec "$root/build/app/sunvale-render" --demo --out sunvale-demo.jpg
fi
exec "$root/build/app/sunvale-render" "$@"
