#!/usr/bin/env bash
# fuzz/run.sh [SECONDS | -runs N] [TARGET...]: builds the fuzz targets with clang
# and runs each one (or the named ones, e.g. mend_fuzz) on the seed corpus, for
# SECONDS each (default 60) or for N inputs with a fixed seed (what CI does:
# bounded and repeatable).
set -euo pipefail
cd "$(dirname "$0")/.."
limit=(-max_total_time="${1:-60}")
[ "${1:-}" = "-runs" ] && { limit=(-seed=1 -runs="$2"); shift; }
[ $# -gt 0 ] && shift

dir=$PWD/build-fuzz
CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELUTTO_FUZZ=ON \
  -DVELUTTO_TESTS=OFF -DVELUTTO_BENCH=OFF -DVELUTTO_SANITIZE=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
ninja -C "$dir" -j4

seeds=$dir/seeds
rm -rf "$seeds" && mkdir -p "$seeds"
"$dir/fuzz/velutto-fuzz-seeds" "$seeds"
[ -d "$dir/examples" ] && find "$dir/examples" -name '*.mid' -exec cp {} "$seeds/" \;

targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=($(cd "$dir/fuzz" && ls -- *_fuzz))
failed=()
for name in "${targets[@]}"; do
  target=$dir/fuzz/$name
  corpus=$dir/corpus/$name
  log=$dir/$name.log
  mkdir -p "$corpus"
  echo "== $name"
  # -timeout: one input that takes over a second is a hang. The tools get
  # three: the chord guesser writes up to its bound of 100000 chords for a
  # damaged meter, which takes over a second under the sanitizers.
  # -malloc_limit_mb: inputs are a few kilobytes, so no allocation of 64 MB is
  # ever due.
  timeout=1
  [ "$name" = tools_fuzz ] && timeout=3
  status=0
  "$target" "${limit[@]}" -timeout=$timeout -malloc_limit_mb=64 -dict="$PWD/fuzz/midi.dict" \
    -close_fd_mask=3 -print_final_stats=1 -artifact_prefix="$dir/$name-" "$corpus" "$seeds" \
    >"$log" 2>&1 || status=$?
  grep -E '^(#[0-9]+ +DONE|==[0-9]+== ?ERROR|SUMMARY|Done|stat::)' "$log" || true
  # A crash, hang or leak ends the fuzzer with a status: the input is in the artifact.
  [ $status -eq 0 ] || failed+=("$name")
done
[ ${#failed[@]} -eq 0 ] || { echo "failed: ${failed[*]} (see $dir/NAME.log)"; exit 1; }
