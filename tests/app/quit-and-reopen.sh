#!/bin/sh
# The real sunvale on an X server: a window resized by the window manager is
# closed with Ctrl+Q (its class and icon checked first), the process ends with status 0 and its settings hold
# the size; the next start opens at that size and ends cleanly on SIGTERM; a
# stored size larger than the screen opens clamped to it.
#   quit-and-reopen.sh SUNVALE      (run under tests/e2e/run-under-xvfb.sh)
set -eu
app=$1
command -v xdotool >/dev/null 2>&1 || { echo "xdotool is not installed" >&2; exit 77; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch" XDG_CONFIG_HOME="$scratch/config" XDG_CACHE_HOME="$scratch/cache" XDG_DATA_HOME="$scratch/data"
export XDG_RUNTIME_DIR="$scratch/runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
conf="$XDG_CONFIG_HOME/Sunvale/Sunvale.conf"
fail() { echo "FAIL: $*" >&2; exit 1; }

start() {
  "$app" --device phone --camera test-pattern >"$scratch/out" 2>&1 &
  pid=$!
  window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$pid" --name Sunvale | head -1)
  [ -n "$window" ] || fail "no window"
  sleep 0.5
}
# Waits up to 5 s for the process to end and returns its status.
ended() {
  i=0
  while kill -0 "$pid" 2>/dev/null; do
    i=$((i + 1))
    [ "$i" -le 100 ] || { kill -KILL "$pid"; fail "still running 5 s after it was asked to quit"; }
    sleep 0.05
  done
  wait "$pid"
}
size() { xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: *//p'; }

start
[ "$(size)" = "320x480" ] || fail "first start at $(size), not the screen's 320x480"
# The window names its desktop entry as its class and carries the icon.
if command -v xprop >/dev/null 2>&1; then
  xprop -id "$window" WM_CLASS | grep -q '"org.sunvale.Sunvale"' || fail "window class: $(xprop -id "$window" WM_CLASS)"
  # (Qt hands the window manager the sizes up to 128 px.)
  icons=$(xprop -id "$window" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' | tr '\n' ' ')
  case "$icons" in
    *"Icon (16 x 16)"*"Icon (128 x 128)"*) ;;
    *) fail "window icons: $icons" ;;
  esac
fi
xdotool windowsize "$window" 700 500
sleep 0.5
xdotool windowfocus --sync "$window" key ctrl+q
ended || fail "Ctrl+Q: exit status $?"
grep -q '^size=@Size(700 500)$' "$conf" || fail "the size was not stored: $(cat "$conf" 2>/dev/null)"

start
[ "$(size)" = "700x500" ] || fail "reopened at $(size), not 700x500"
kill -TERM "$pid"
ended || fail "SIGTERM: exit status $?"

# Larger than any screen: opens within the screen.
sed -i 's/^size=.*/size=@Size(9000 9000)/' "$conf"
start
screen=$(xdotool getdisplaygeometry | tr ' ' x)
w=$(size | cut -dx -f1)
h=$(size | cut -dx -f2)
[ "$w" -le "${screen%x*}" ] && [ "$h" -le "${screen#*x}" ] || fail "opened at ${w}x${h} on a ${screen} screen"
kill -TERM "$pid"
ended || fail "SIGTERM: exit status $?"
echo "1 passed, 0 failed"
