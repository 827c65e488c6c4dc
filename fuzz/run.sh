#!/usr/bin/env bash
# fuzz/run.sh [SECONDS | -runs N]: builds the fuzz targets with clang and runs each
# one on the seed corpus, for SECONDS each (default 60) or for N inputs with a
# fixed seed (what CI does: bounded and repeatable).
set -euo pipefail
cd "$(dirname "$0")/.."
limit=(-max_total_time="${1:-60}")
[ "${1:-}" = "-runs" ] && limit=(-seed=1 -runs="$2")

dir=$PWD/build-fuzz
CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELUTTO_FUZZ=ON \
  -DVELUTTO_TESTS=OFF -DVELUTTO_BENCH=OFF -DVELUTTO_SANITIZE=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
ninja -C "$dir"

seeds=$dir/seeds
rm -rf "$seeds" && mkdir -p "$seeds"
"$dir/fuzz/velutto-fuzz-seeds" "$seeds"
[ -d "$dir/examples" ] && find "$dir/examples" -name '*.mid' -exec cp {} "$seeds/" \;

for target in "$dir"/fuzz/*_fuzz; do
  name=$(basename "$target")
  corpus=$dir/corpus/$name
  mkdir -p "$corpus"
  echo "== $name"
  "$target" "${limit[@]}" -dict="$PWD/fuzz/midi.dict" -close_fd_mask=3 -artifact_prefix="$dir/" "$corpus" "$seeds" 2>&1 \
    | grep -E '^(#[0-9]+ +DONE|==[0-9]+==ERROR|SUMMARY|Done)' || true
  "$target" -runs=0 -close_fd_mask=3 "$corpus" "$seeds" >/dev/null 2>&1 || { echo "$name failed on its corpus"; exit 1; }
done
