#!/bin/sh
# Runs the share benchmark on two cores, the machine size the targets assume:
#   bench/share/run-2-cores.sh BUILD_DIR [benchmark options]
# Target: from the Albums tap to "Saved!" for a 3000 x 3000 photo with three
# captions in at most 500 ms, the main thread never blocked longer than 50 ms
# (counter max_main_block_ms) and the activity indicator up first (busy_first 1).
set -eu
build=${1:?build directory}
shift
exec taskset -c 0,1 "$build/bench/share/bench_share" "$@"
