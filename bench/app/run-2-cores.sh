#!/bin/sh
# Runs the preview benchmark on two cores, the machine size the targets assume:
#   bench/app/run-2-cores.sh BUILD_DIR [benchmark options]
# Targets: a camera frame or an edit-mode refresh on the screen within 8 ms at
# 1336 x 1336 (tablet) and 3 ms at 640 x 640 (phone).
set -eu
build=${1:?build directory}
shift
exec taskset -c 0,1 "$build/bench/app/bench_app" "$@"
