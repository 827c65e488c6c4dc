#!/usr/bin/env bash
# Installs what is missing, builds velutto and runs its main job: the window
# program with the example song. Without a display, the command line tools
# show that song's information text and convert a generated song instead.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELUTTO_TESTS=ON

out=build/demo
mkdir -p "$out"
build/bench/velutto-generate-song "$out/song.mid" 0.2 >/dev/null
# Amazing Grace with its words, written in the text form and compiled by the build.
song=build/examples/amazing_grace.mid
[ -f "$song" ] || song=$out/song.mid
if [ -x build/velutto ] && [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  cd "$out" && exec ../velutto "../../$song"
fi

echo "No display: the tools from the command line instead."
echo "velutto-tool info $song"
build/velutto-tool info "$song" | tr -d '\r'
echo
echo "velutto-tool sqmerge -quiet $out/song.mid $out/song0.mid"
build/velutto-tool sqmerge -quiet "$out/song.mid" "$out/song0.mid"
echo
for f in "$out/song.mid" "$out/song0.mid"; do
  echo "velutto-tool trackinfo $f"
  build/velutto-tool trackinfo "$f" | head -6
  echo
done
