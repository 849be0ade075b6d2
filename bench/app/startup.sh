#!/bin/sh
# Start-up to the first preview frame, timed over the whole process: sunvale
# with the test-pattern camera, on two cores, until it reports its first drawn
# frame (SUNVALE_REPORT_FIRST_FRAME=exit makes it print the line and quit).
#   bench/app/startup.sh BUILD_DIR [runs]
# Target: 0.5 s. Uses the offscreen platform unless QT_QPA_PLATFORM is set.
set -eu
build=${1:?build directory}
runs=${2:-7}
app="$build/app/sunvale"
: "${QT_QPA_PLATFORM:=offscreen}"
export QT_QPA_PLATFORM
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# A private home, so no settings of the user's come in.
export HOME="$scratch" XDG_CONFIG_HOME="$scratch/config" XDG_CACHE_HOME="$scratch/cache" XDG_DATA_HOME="$scratch/data"
export SUNVALE_REPORT_FIRST_FRAME=exit
for device in tablet phone; do
  times=""
  i=0
  while [ "$i" -lt "$runs" ]; do
    start=$(date +%s%N)
    out=$(taskset -c 0,1 "$app" --device "$device" --scale 2 --camera test-pattern 2>/dev/null)
    end=$(date +%s%N)
    case "$out" in
      *"first preview frame"*) ;;
      *) echo "$device: no first frame reported" >&2; exit 1 ;;
    esac
    times="$times $(( (end - start) / 1000000 ))"
    i=$((i + 1))
  done
  sorted=$(for t in $times; do echo "$t"; done | sort -n)
  median=$(echo "$sorted" | sed -n "$(( (runs + 1) / 2 ))p")
  echo "$device: start-up to first preview frame, median of $runs runs: $median ms (all:$times)"
done
