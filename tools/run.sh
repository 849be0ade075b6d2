#!/usr/bin/env bash
# Installs what is missing, builds Release and starts Sunvale (the tablet layout
# unless --device says otherwise). Any arguments go to sunvale (see README.md).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/tools/build.sh"
exec "$root/build/app/sunvale" "$@"
