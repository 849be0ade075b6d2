#!/bin/sh
# Runs the capture benchmark on two cores, the machine size the targets assume:
#   bench/capture/run-2-cores.sh BUILD_DIR [benchmark options]
# Target: take button or pick of a 12-megapixel photo to the edit-mode preview
# on screen in at most 300 ms.
set -eu
build=${1:?build directory}
shift
exec taskset -c 0,1 "$build/bench/capture/bench_capture" "$@"
