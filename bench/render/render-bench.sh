#!/usr/bin/env bash
# Times sunvale-render on a real photograph made into a 3000 x 3000 camera-like JPEG
# (quality 95, 4:2:0, no restart markers) with light 12 (1024 pixels, stretched to
# 3000), hue 0.7, opacity 0.8, filter "Vivid", JPEG quality 100, on two cores, against
# the codec alone (libjpeg-turbo's djpeg, then cjpeg -quality 100 -sample 1x1), ffmpeg,
# libvips and ImageMagick doing the same pixel work, with 3 captions, and a batch of 20.
# Every command is run in turn, round after round (interleaved), and medians are
# compared; peak memory is the maximum resident size of one run of each.
#
# usage: bench/render/render-bench.sh [BUILD_DIR] [ROUNDS]
# needs: python3, libvips-tools, plasma-workspace-wallpapers (the photograph),
#        libjpeg-turbo-progs, ffmpeg, libvips-dev, imagemagick
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
rounds="${2:-7}"
render="$build/app/sunvale-render"
res="$build/resources/generated"
peers="$root/bench/peers"
cores="${CORES:-0,1}"
export PATH="/usr/bin:$PATH" # ImageMagick's own convert, whatever else is on PATH

[ -x "$render" ] || { echo "build sunvale-render first ($render)"; exit 1; }
source_photo="${PHOTO:-/usr/share/wallpapers/Path/contents/images/2560x1600.jpg}"
[ -f "$source_photo" ] || { echo "no photograph at $source_photo (install plasma-workspace-wallpapers or set PHOTO)"; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export XDG_CACHE_HOME="$work/cache" # the peers' Hald table copy, made in the warm-up

# A camera-sized square of the photograph, as a camera writes it: 4:2:0 at quality
# 95, baseline, no restart markers; and a 48-megapixel one for memory.
for side in 3000 6928; do
  name=photo; [ $side = 3000 ] || name=photo48
  vips thumbnail "$source_photo" "$work/$name.jpg[Q=95,subsample-mode=on,strip]" $side --height $side \
    --size both --crop centre 2>/dev/null
done
cp "$res/Rays12.jpg" "$work/light.jpg"
convert "$res/Rays12.jpg" -resize 3000x3000\! -quality 100 "$work/overlay.jpg" # ImageMagick's, at size
cp "$res/lookup9.png" "$work/lookup.png"
cp "$peers/peer-export.sh" "$peers/tiles-to-hald.py" "$work/"
have_vips=0
if command -v cc >/dev/null && pkg-config --exists vips 2>/dev/null; then
  cc -O2 "$peers/vipslut.c" -o "$work/vipslut" $(pkg-config --cflags --libs vips) && have_vips=1
fi

edit=(--light 12 --hue 0.7 --opacity 0.8 --filter 9 --quality 100)
# Three captions at different heights, turned, one half transparent.
cat >"$work/captions.json" <<'JSON'
{ "version": 1, "previewWidth": 320, "captions": [
  { "text": "Summer", "center": [160, 70], "size": [220, 120], "rotation": 0.3, "style": 2,
    "color": "#f7174eff" },
  { "text": "by the sea", "center": [150, 170], "size": [260, 130], "rotation": -0.2, "opacity": 0.5,
    "gradient": { "colors": ["#000000ff", "#f7174eff"], "locations": [0, 1], "start": [0.5, 0], "end": [0.5, 1] } },
  { "text": "2026", "center": [200, 260], "size": [160, 120], "style": 10, "color": "#ffffffff" } ] }
JSON
mkdir -p "$work/batch-in"
for i in $(seq -w 1 20); do cp "$work/photo.jpg" "$work/batch-in/p$i.jpg"; done
cat >"$work/one-by-one.sh" <<S
#!/usr/bin/env bash
set -e
mkdir -p "$work/one-out"
for f in "$work"/batch-in/*.jpg; do
  taskset -c $cores "$render" "\$f" --out "$work/one-out/\$(basename "\$f")" ${edit[*]}
done
S
cat >"$work/codec.sh" <<S
#!/usr/bin/env bash
set -e
djpeg -outfile "$work/codec.ppm" "$work/photo.jpg"
cjpeg -quality 100 -sample 1x1 -outfile "$work/codec.jpg" "$work/codec.ppm"
S

python3 - "$work" "$render" "$cores" "$rounds" "$have_vips" "${edit[@]}" <<'PY'
import os, shutil, statistics, subprocess, sys, time
work, render, cores, rounds, have_vips = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5] == "1"
edit = sys.argv[6:]
pin = ["taskset", "-c", cores]
photo = f"{work}/photo.jpg"

def peer(tool, overlay):
    return pin + ["bash", f"{work}/peer-export.sh", tool, photo, f"{work}/lookup.png", overlay, f"{work}/{tool}.jpg", "2"]

commands = {
    "sunvale-render": pin + [render, photo, "--out", f"{work}/ours.jpg"] + edit,
    "with 3 captions": pin + [render, "--recipe", f"{work}/captions.json", photo, "--out", f"{work}/cap.jpg"] + edit,
    "djpeg + cjpeg": pin + ["bash", f"{work}/codec.sh"],
}
if shutil.which("ffmpeg"):
    commands["ffmpeg"] = peer("ffmpeg", f"{work}/light.jpg")
if have_vips:
    commands["libvips"] = peer("vips", f"{work}/light.jpg")
if shutil.which("convert"):
    commands["imagemagick"] = peer("imagemagick", f"{work}/overlay.jpg")

def run(cmd):
    """Wall seconds and peak resident megabytes of one run."""
    start = time.perf_counter()
    p = subprocess.Popen(cmd, cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(p.pid, 0)
    wall = time.perf_counter() - start
    err = p.stderr.read().decode(errors="replace")
    p.returncode = os.waitstatus_to_exitcode(status)
    if p.returncode != 0:
        sys.exit(f"failed ({p.returncode}): {' '.join(cmd)}\n{err}")
    return wall, usage.ru_maxrss / 1024

for cmd in commands.values():  # warm-up: caches, the peers' Hald table
    run(cmd)
times = {name: [] for name in commands}
for _ in range(rounds):
    for name, cmd in commands.items():
        times[name].append(run(cmd)[0])
med = {name: statistics.median(t) for name, t in times.items()}

print(f"== wall time on cores {cores}, medians of {rounds} interleaved rounds ==")
ours = med["sunvale-render"]
for name, m in med.items():
    print(f"{name:16} {m:7.3f} s  (min {min(times[name]):.3f})" + ("" if name == "sunvale-render" else f"  ours / this = {ours / m:.2f}"))

def verdict(ok):
    return "met" if ok else "NOT MET"

codec = med["djpeg + cjpeg"]
print(f"target: ours <= 0.8 x djpeg+cjpeg: {ours / codec:.2f} x  {verdict(ours <= 0.8 * codec)}")
for peer_name in ("ffmpeg", "libvips"):
    if peer_name in med:
        print(f"target: >= 4 x faster than {peer_name}: {med[peer_name] / ours:.1f} x  {verdict(med[peer_name] >= 4 * ours)}")
cap = med["with 3 captions"]
print(f"target: 3 captions <= 15 % slower: {100 * (cap / ours - 1):+.1f} %  {verdict(cap <= 1.15 * ours)}")

print("== peak memory (maximum resident size) ==")
base = run([render, "--help"])[1]
mem = {
    "9 MP": run(pin + [render, photo, "--out", f"{work}/m.jpg"] + edit)[1],
    "9 MP, 3 captions": run(pin + [render, "--recipe", f"{work}/captions.json", photo, "--out", f"{work}/m.jpg"] + edit)[1],
    "48 MP": run(pin + [render, f"{work}/photo48.jpg", "--out", f"{work}/m48.jpg"] + edit)[1],
}
print(f"baseline (--help) {base:.1f} MB")
for name, m in mem.items():
    print(f"{name:18} {m:6.1f} MB, above baseline {m - base:6.1f} MB")
vips_peak = run(commands["libvips"])[1] if "libvips" in commands else None
if vips_peak:
    print(f"libvips, 9 MP     {vips_peak:6.1f} MB")
print(f"target: 9 MP <= 40 MB above baseline: {verdict(mem['9 MP'] - base <= 40)}")
if vips_peak:
    print(f"target: 9 MP in total below libvips: {verdict(mem['9 MP'] < vips_peak)}")
print(f"target: 48 MP <= 120 MB: above baseline {verdict(mem['48 MP'] - base <= 120)}, in total {verdict(mem['48 MP'] <= 120)}")

print("== batch of 20 photos of 3000 x 3000 ==")
batch = pin + [render, "--out-dir", f"{work}/batch-out", "--overwrite"] + edit + \
    sorted(f"{work}/batch-in/{f}" for f in os.listdir(f"{work}/batch-in"))
one_by_one = ["bash", f"{work}/one-by-one.sh"]
run(batch); run(one_by_one)
bt, st = [], []
for _ in range(3):
    bt.append(run(batch)[0])
    st.append(run(one_by_one)[0])
b, s = statistics.median(bt), statistics.median(st)
print(f"one batch process {b:.2f} s, one process a photo {s:.2f} s (medians of 3 interleaved)")
print(f"target: batch throughput >= 1.8 x: {s / b:.2f} x  {verdict(s >= 1.8 * b)}")
PY
