#!/usr/bin/env bash
# Times sunvale-render on a 3000 x 3000 photo (light 12 resized from 1024 to 3000,
# hue 0.7, opacity 0.8, filter "Vivid", JPEG quality 100) on two cores, measures its
# peak memory above the process's own baseline, and runs the same pixel work with
# ImageMagick, ffmpeg and libvips on the same inputs in the same run, printing our
# time as a ratio to each.
#
# usage: bench/render/render-bench.sh [BUILD_DIR] [RUNS]
# needs: hyperfine, GNU time, and for the peers imagemagick ffmpeg libvips-dev libvips-tools
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:-$root/build}"
runs="${2:-7}"
render="$build/app/sunvale-render"
res="$build/resources/generated"
peers="$root/bench/peers"
cores="${CORES:-0,1}"
# ImageMagick's own convert, whatever else is on PATH.
export PATH="/usr/bin:$PATH"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

[ -x "$render" ] || { echo "build sunvale-render first ($render)"; exit 1; }

# Inputs: a photo-like 3000 x 3000 JPEG, the light already at 3000 x 3000 for the
# peers (we resize it ourselves, which is part of our timed work), the table.
convert -size 3000x3000 -seed 7 plasma:fractal -blur 0x3 -quality 92 "$work/photo.jpg"
convert "$res/Rays12.jpg" -resize 3000x3000\! -quality 100 "$work/overlay.jpg"
cp "$res/lookup9.png" "$work/lookup.png"

ours=(taskset -c "$cores" "$render" "$work/photo.jpg" --out "$work/ours.jpg"
      --light 12 --hue 0.7 --opacity 0.8 --filter 9 --quality 100)

echo "== peak memory (max RSS, MB) =="
base_kb=$(/usr/bin/time -f %M "$render" --help 2>&1 >/dev/null | tail -1)
peak_kb=$( { /usr/bin/time -f %M "${ours[@]}" ; } 2>&1 | tail -1)
awk -v b="$base_kb" -v p="$peak_kb" 'BEGIN {
  printf "baseline %.1f MB, render %.1f MB, above baseline %.1f MB (target <= 108 MB)\n", b/1024, p/1024, (p-b)/1024 }'

echo "== wall time, $runs runs each, cores $cores =="
cmds=("${ours[*]}")
names=("sunvale-render")
have_vips=0
if command -v cc >/dev/null && pkg-config --exists vips 2>/dev/null; then
  cc -O2 "$peers/vipslut.c" -o "$work/vipslut" $(pkg-config --cflags --libs vips) && have_vips=1
fi
for tool in ffmpeg vips imagemagick; do
  case $tool in
    vips) [ $have_vips = 1 ] || continue ;;
    ffmpeg) command -v ffmpeg >/dev/null || continue ;;
    imagemagick) command -v convert >/dev/null || continue ;;
  esac
  # One warm-up run makes the Hald copy of the table outside the timing.
  wrapper="$work/peer-$tool.sh"
  cat >"$wrapper" <<W
#!/usr/bin/env bash
cd "$work"
exec taskset -c $cores bash "$work/peer-export.sh" $tool "$work/photo.jpg" "$work/lookup.png" "$work/overlay.jpg" "$work/$tool.jpg" 2
W
  chmod +x "$wrapper"
  names+=("$tool")
  cmds+=("$wrapper")
done
# peer-export.sh looks for vipslut beside itself, where it was just built.
cp "$peers/peer-export.sh" "$peers/tiles-to-hald.py" "$work/"
for c in "${cmds[@]}"; do bash -c "$c" >/dev/null 2>&1 || true; done

hyperfine -N --warmup 1 --runs "$runs" --export-json "$work/times.json" "${cmds[@]}" >/dev/null 2>&1 || \
  hyperfine --warmup 1 --runs "$runs" --export-json "$work/times.json" "${cmds[@]}" >/dev/null
python3 - "$work/times.json" "${names[@]}" <<'PY'
import json, sys
data = json.load(open(sys.argv[1]))["results"]
names = sys.argv[2:]
med = [r["median"] for r in data]
print(f"{'tool':16} {'median s':>9} {'min s':>7}  ours as a fraction")
for n, r, m in zip(names, data, med):
    ratio = med[0] / m
    print(f"{n:16} {m:9.3f} {r['min']:7.3f}  {ratio:.2f}  ({m/med[0]:.1f}x slower than ours)" if n != names[0]
          else f"{n:16} {m:9.3f} {r['min']:7.3f}  target <= 0.2 s")
PY
