#!/usr/bin/env bash
# Builds the fuzz harnesses (tests/fuzz) with clang into build-fuzz/ and runs
# each for a while on a copy of its seed corpus, so the committed corpus never
# grows. Usage:
#   tools/fuzz.sh [SECONDS] [NAME...]
# SECONDS per harness (default 60); NAMEs from: png exif jpeg_header decode
# jpeg_bands jpeg_rows recipe (default all). Exits non-zero when any harness crashes,
# printing where the crashing input was kept.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
all=(png exif jpeg_header decode jpeg_bands jpeg_rows recipe)

seconds=60
if [ $# -gt 0 ] && [[ $1 =~ ^[0-9]+$ ]]; then
  seconds=$1
  shift
fi
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  names=("${all[@]}")
fi

# Longest input each harness is given: a little over the largest seed, except
# for decode, whose seeds include one past the 256 KiB a file's first read takes.
max_len() {
  case "$1" in
    png) echo 8192 ;;
    exif) echo 1024 ;;
    jpeg_header) echo 8192 ;;
    decode) echo 300000 ;;
    jpeg_bands | jpeg_rows) echo 16384 ;;
    recipe) echo 2048 ;;
    *) return 1 ;;
  esac
}

dictionary() {
  case "$1" in
    png) echo png ;;
    exif) echo exif ;;
    jpeg_header | jpeg_bands | jpeg_rows) echo jpeg ;;
    decode) echo image ;;
    recipe) echo recipe ;;
  esac
}

targets=()
for name in "${names[@]}"; do
  if ! max_len "$name" >/dev/null; then
    echo "Unknown fuzz harness \"$name\"; known: ${all[*]}" >&2
    exit 2
  fi
  targets+=("fuzz_$name")
done

bash "$root/tools/install-deps.sh"

build="$root/build-fuzz"
cmake -S "$root/tests/fuzz" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"${FUZZ_BUILD_JOBS:-$(nproc 2>/dev/null || echo 2)}" --target "${targets[@]}" >"$build/build.log" 2>&1 \
  || { tail -50 "$build/build.log"; echo "Building the fuzz harnesses failed." >&2; exit 1; }

symbolizer=/usr/lib/llvm-14/bin/llvm-symbolizer
if [ -x "$symbolizer" ]; then
  export ASAN_SYMBOLIZER_PATH="$symbolizer"
fi
export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_stack_use_after_return=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
export QT_QPA_PLATFORM=offscreen

passed=0
failed=0
for name in "${names[@]}"; do
  run="$build/run/$name"
  rm -rf "$run"
  mkdir -p "$run/corpus" "$run/artifacts"
  cp "$root/tests/fuzz/corpus/$name/"* "$run/corpus/"
  seeds=$(ls "$run/corpus" | wc -l)
  args=(-max_total_time="$seconds" -max_len="$(max_len "$name")" -timeout=30 -rss_limit_mb=4096
    -artifact_prefix="$run/artifacts/" -print_final_stats=1)
  dict="$root/tests/fuzz/dict/$(dictionary "$name").dict"
  if [ -f "$dict" ]; then
    args+=(-dict="$dict")
  fi
  echo "fuzz_$name: ${seconds} s from $seeds seeds"
  if "$build/fuzz_$name" "${args[@]}" "$run/corpus" >"$run/log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$run/log")
    echo "  no crash in ${runs:-?} runs; corpus now $(ls "$run/corpus" | wc -l) inputs"
    passed=$((passed + 1))
  else
    rc=$?
    failed=$((failed + 1))
    echo "  CRASH (exit $rc); log: $run/log"
    grep -E "ERROR: |runtime error|fuzz property violated|SUMMARY" "$run/log" | head -5 | sed 's/^/  /'
    for input in "$run"/artifacts/*; do
      [ -e "$input" ] && echo "  input: $input"
    done
  fi
done

echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
