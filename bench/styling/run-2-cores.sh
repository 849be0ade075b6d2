#!/bin/sh
# Runs the font and restyling benchmarks on two cores, the machine size the
# targets assume:
#   bench/styling/run-2-cores.sh BUILD_DIR [benchmark options]
# Targets (tablet at scale 2): the All table of 2,000 fonts on the screen
# within 150 ms, every frame of a fling through it within 16 ms, 200 user fonts
# registered within 300 ms, a caption restyled on the screen within 8 ms.
set -eu
build=${1:?build directory}
shift
taskset -c 0,1 "$build/bench/styling/bench_styling" "$@"
taskset -c 0,1 "$build/bench/styling/bench_font_table" "$@"
exec taskset -c 0,1 "$build/bench/styling/bench_caption_restyle" "$@"
