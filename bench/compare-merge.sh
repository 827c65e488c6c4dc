#!/usr/bin/env bash
# Runs velutto-tool sqmerge and, in the same run, a merge of the same song
# written with Python's mido (read, merge the tracks, save as type 0), and
# prints the median time of each and their ratio.
# usage: bench/compare-merge.sh [BUILD_DIR] [RUNS] [MEGABYTES]
set -euo pipefail
build=${1:-build}
runs=${2:-5}
megabytes=${3:-10}
/usr/bin/python3 -c "import mido" 2>/dev/null || { echo "python3-mido is missing (apt-get install python3-mido)"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/velutto-generate-song" "$work/song.mid" "$megabytes"

cat > "$work/merge.py" <<'PY'
import sys, mido
song = mido.MidiFile(sys.argv[1])
merged = mido.MidiFile(type=0, ticks_per_beat=song.ticks_per_beat)
merged.tracks.append(mido.merge_tracks(song.tracks))
merged.save(sys.argv[2])
PY

. "$(dirname "$0")/timing.sh"

ours=() peer=()
for ((i = 0; i < runs; i++)); do
  ours+=("$(seconds "$build/velutto-tool" sqmerge -quiet "$work/song.mid" "$work/ours.mid")")
  peer+=("$(seconds /usr/bin/python3 "$work/merge.py" "$work/song.mid" "$work/peer.mid")")
done
m_ours=$(printf '%s\n' "${ours[@]}" | median)
m_peer=$(printf '%s\n' "${peer[@]}" | median)
printf 'song: %s bytes, %d runs each\n' "$(stat -c %s "$work/song.mid")" "$runs"
printf 'velutto-tool sqmerge: median %.3f s\n' "$m_ours"
printf 'mido merge:           median %.3f s\n' "$m_peer"
awk -v a="$m_peer" -v b="$m_ours" 'BEGIN {printf "ratio (mido / velutto): %.1f\n", a / b}'
