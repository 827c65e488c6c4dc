#!/usr/bin/env bash
# Installs what is missing, checks the formatting, builds velutto twice (plain with warnings as
# errors, and with AddressSanitizer and UndefinedBehaviorSanitizer) and runs every test under
# both builds, then the fuzz targets.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc)
scripts/check-format.sh

scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELUTTO_TESTS=ON -DVELUTTO_WERROR=ON
ctest --test-dir build -j "$jobs" --output-on-failure

scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DVELUTTO_SANITIZE=ON -DVELUTTO_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan -j "$jobs" --output-on-failure

# Every fuzz target on the seeds for a bounded, repeatable number of inputs.
fuzz/run.sh -runs 20000
