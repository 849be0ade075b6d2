#!/bin/sh
# `cmake --install` into a scratch prefix puts every file where a desktop looks
# for it: the programs, the desktop entry, metainfo, MIME type, and the icon as
# SVG and as PNGs of the size their folder names.
#   install-layout.sh BUILD_DIR APP_ID
set -eu
build=$1 id=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
status=0
need() {
  if [ ! -s "$prefix/$1" ]; then
    echo "missing: $1" >&2
    status=1
  fi
}
need bin/sunvale
need bin/sunvale-render
[ -x "$prefix/bin/sunvale" ] || { echo "bin/sunvale is not executable" >&2; status=1; }
need "share/applications/$id.desktop"
need "share/metainfo/$id.metainfo.xml"
need "share/mime/packages/$id.mime.xml"
need "share/icons/hicolor/scalable/apps/$id.svg"
# A PNG's width and height are the big-endian words at bytes 16 and 20.
png_word() { od -An -tu1 -j "$2" -N4 "$1" | awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4 }'; }
for size in 16 22 24 32 48 64 128 256 512; do
  png="share/icons/hicolor/${size}x${size}/apps/$id.png"
  need "$png"
  [ -s "$prefix/$png" ] || continue
  w=$(png_word "$prefix/$png" 16)
  h=$(png_word "$prefix/$png" 20)
  if [ "$w" != "$size" ] || [ "$h" != "$size" ]; then
    echo "$png is ${w}x${h}" >&2
    status=1
  fi
done
# The entry starts what was installed and names the icon and window class by the id.
entry="$prefix/share/applications/$id.desktop"
if [ -s "$entry" ]; then
  grep -q "^Icon=$id\$" "$entry" || { echo "the entry's Icon is not $id" >&2; status=1; }
  grep -q "^StartupWMClass=$id\$" "$entry" || { echo "the entry's StartupWMClass is not $id" >&2; status=1; }
  grep -q '^Exec=sunvale ' "$entry" || { echo "the entry does not start sunvale" >&2; status=1; }
fi
exit $status
