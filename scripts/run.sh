#!/usr/bin/env bash
# Installs what is missing, builds velutto and runs its main job: the window
# program with an example song. Without a display, the same song goes
# through the command line tools instead and the results are shown.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELUTTO_TESTS=ON

out=build/demo
mkdir -p "$out"
build/bench/velutto-generate-song "$out/song.mid" 0.2 >/dev/null
if [ -x build/velutto ] && [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  # The example song with lyrics, written in the text form and compiled by the build.
  song=build/examples/lyrics.mid
  [ -f "$song" ] || song=$out/song.mid
  cd "$out" && exec ../velutto "../../$song"
fi

echo "No display: the tools from the command line instead."
echo "velutto-tool sqmerge -quiet $out/song.mid $out/song0.mid"
build/velutto-tool sqmerge -quiet "$out/song.mid" "$out/song0.mid"
echo
for f in "$out/song.mid" "$out/song0.mid"; do
  echo "velutto-tool trackinfo $f"
  build/velutto-tool trackinfo "$f" | head -6
  echo
done
