#!/bin/sh
# Time from closing the window to the end of the process: sunvale with the
# test-pattern camera on a private X server, the window closed with Ctrl+Q
# once the first preview frame is on screen (or with SIGTERM, which closes it
# the same way), until the process has exited.
#   bench/app/quit-time.sh BUILD_DIR [runs] [key|term]
#   SUNVALE_QUIT_CAMERA=camera bench/app/quit-time.sh ...   (a real camera, or none found)
# Target: 0.3 s. Needs xvfb-run and xdotool; starts its own X server unless
# DISPLAY is set.
set -eu
build=${1:?build directory}
runs=${2:-5}
how=${3:-key}
# The camera choice (as --camera); "camera" looks for a real one.
camera=${SUNVALE_QUIT_CAMERA:-test-pattern}
app="$build/app/sunvale"
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" sh "$0" "$@"
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch" XDG_CONFIG_HOME="$scratch/config" XDG_CACHE_HOME="$scratch/cache" XDG_DATA_HOME="$scratch/data"
export XDG_RUNTIME_DIR="$scratch/runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export SUNVALE_REPORT_FIRST_FRAME=1
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
for device in tablet phone; do
  times=""
  i=0
  while [ "$i" -lt "$runs" ]; do
    "$app" --device "$device" --camera "$camera" >"$scratch/out" 2>/dev/null &
    pid=$!
    # Ready when the window is up and, with a camera that gives frames, the
    # first one is on screen.
    window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$pid" --name Sunvale | head -1)
    [ -n "$window" ] || { echo "$device: no window" >&2; kill "$pid"; exit 1; }
    waited=0
    until [ "$camera" = camera ] || [ "$camera" = none ] || grep -q "first preview frame" "$scratch/out"; do
      sleep 0.05
      waited=$((waited + 1))
      if [ "$waited" -gt 400 ]; then echo "$device: no first frame" >&2; kill "$pid"; exit 1; fi
    done
    # A moment with frames flowing (or the camera search done), as after real use.
    sleep 1
    start=$(now_ms)
    if [ "$how" = term ]; then
      kill -TERM "$pid"
    else
      xdotool windowfocus --sync "$window" key ctrl+q
    fi
    wait "$pid" || true
    end=$(now_ms)
    times="$times $((end - start))"
    i=$((i + 1))
  done
  sorted=$(for t in $times; do echo "$t"; done | sort -n)
  median=$(echo "$sorted" | sed -n "$(( (runs + 1) / 2 ))p")
  echo "$device, camera $camera: window close ($how) to process exit, median of $runs runs: $median ms (all:$times)"
done
