#!/bin/sh
# Runs the caption benchmarks on two cores, the machine size the targets assume:
#   bench/captions/run-2-cores.sh BUILD_DIR [benchmark options]
# Targets (tablet at scale 2, ten captions on the preview): a drag, turn or
# resize of a caption on the screen within 4 ms, its refit within 2 ms, a new
# caption on the screen within 20 ms of OK, a refit of 10,000 characters within
# 50 ms.
set -eu
build=${1:?build directory}
shift
taskset -c 0,1 "$build/bench/captions/bench_caption_screen" "$@"
exec taskset -c 0,1 "$build/bench/captions/bench_captions" "$@"
