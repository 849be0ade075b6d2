#!/usr/bin/env bash
# Lists, per language, the texts of the sources that have no finished translation,
# as <message> elements to fill in and paste into translations/sunvale_<lang>.ts.
#   bash tools/l10n-missing.sh            every language
#   bash tools/l10n-missing.sh de ja      only these
#   bash tools/l10n-missing.sh --update   adds the missing texts to the catalogues as
#                                         unfinished entries instead (a new language
#                                         name makes its catalogue)
# Exit status 1 while texts are missing. Builds the scanner into build/ when needed.
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ ! -f build/CMakeCache.txt ]]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build build -j4 --target sunvale-l10n >/dev/null
command=missing
if [[ ${1:-} == --update ]]; then
  command=update
  shift
fi
exec build/tools/l10n/sunvale-l10n --root . "$command" "$@"
