#!/bin/sh
# The desktop entry, the AppStream metainfo and the MIME type definition pass
# the desktop's own validators.
#   validate.sh DESKTOP_FILE METAINFO_FILE MIME_XML
set -eu
desktop=$1 metainfo=$2 mime=$3
for tool in desktop-file-validate appstreamcli update-mime-database; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool is not installed" >&2; exit 77; }
done
desktop-file-validate "$desktop"
appstreamcli validate --no-net --pedantic "$metainfo"
# update-mime-database refuses a definition it cannot read, and the recipe's
# glob must come out of it mapped to the recipe type.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/mime/packages"
cp "$mime" "$scratch/mime/packages/"
# (It also notes that the scratch folder is not one the desktop searches.)
update-mime-database "$scratch/mime" 2>"$scratch/log" || { cat "$scratch/log" >&2; exit 1; }
grep -q '^application/x-sunvale-recipe:\*\.sunvale\.json$' "$scratch/mime/globs" || {
  echo "the recipe glob is not in the MIME database" >&2
  exit 1
}
