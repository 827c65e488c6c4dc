#!/usr/bin/env bash
# Installs what is missing, builds velutto and runs its main job: a format 1 song
# is merged into format 0 by the command line tool, and both files are shown.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELUTTO_TESTS=ON -- velutto-tool velutto-generate-song

out=build/demo
mkdir -p "$out"
build/bench/velutto-generate-song "$out/song.mid" 0.2
echo
echo "velutto-tool sqmerge -quiet $out/song.mid $out/song0.mid"
build/velutto-tool sqmerge -quiet "$out/song.mid" "$out/song0.mid"
echo "status $?"
echo
for f in "$out/song.mid" "$out/song0.mid"; do
  printf '%s: ' "$f"
  read -r -a h <<<"$(od -An -tx1 -N14 "$f")"
  echo "format $((16#${h[8]}${h[9]})), $((16#${h[10]}${h[11]})) track(s), division $((16#${h[12]}${h[13]})), $(stat -c %s "$f") bytes"
done
