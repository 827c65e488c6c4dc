#!/usr/bin/env bash
# Runs velutto-tool sqdump and sqbuild and, in the same run, the peer pair
# midicsv and csvmidi (Debian package midicsv) on the same generated song,
# and prints the median wall time of each and the ratios.
# usage: bench/compare-text.sh [BUILD_DIR] [RUNS] [MEGABYTES]
set -euo pipefail
build=${1:-build}
runs=${2:-5}
megabytes=${3:-10}
command -v midicsv >/dev/null && command -v csvmidi >/dev/null ||
  { echo "midicsv is missing (apt-get install midicsv)"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/velutto-generate-song" "$work/song.mid" "$megabytes"
# The compilers read what their writers wrote.
"$build/velutto-tool" sqdump "$work/song.mid" "$work/song.txt" >/dev/null 2>&1
midicsv "$work/song.mid" "$work/song.csv"

. "$(dirname "$0")/timing.sh"

# Each run writes a new file, as a user's conversion does: the outputs of the
# run before are removed outside the timing, so that no tool pays for
# truncating the last one's file.
fresh() { rm -f "$work/ours.txt" "$work/peer.csv" "$work/ours.mid" "$work/peer.mid"; }
t_dump=() t_build=() t_tocsv=() t_fromcsv=()
for ((i = 0; i < runs; i++)); do
  fresh
  t_dump+=("$(seconds "$build/velutto-tool" sqdump "$work/song.mid" "$work/ours.txt")")
  t_tocsv+=("$(seconds midicsv "$work/song.mid" "$work/peer.csv")")
  t_build+=("$(seconds "$build/velutto-tool" sqbuild "$work/song.txt" "$work/ours.mid")")
  t_fromcsv+=("$(seconds csvmidi "$work/song.csv" "$work/peer.mid")")
done
m_dump=$(printf '%s\n' "${t_dump[@]}" | median)
m_tocsv=$(printf '%s\n' "${t_tocsv[@]}" | median)
m_build=$(printf '%s\n' "${t_build[@]}" | median)
m_fromcsv=$(printf '%s\n' "${t_fromcsv[@]}" | median)
printf 'load: %s\n' "$(cut -d' ' -f1-3 /proc/loadavg)"
printf 'song: %s bytes, text %s bytes, csv %s bytes, %d runs each\n' "$(stat -c %s "$work/song.mid")" \
  "$(stat -c %s "$work/song.txt")" "$(stat -c %s "$work/song.csv")" "$runs"
printf 'velutto-tool sqdump:  median %.3f s\n' "$m_dump"
printf 'midicsv:              median %.3f s\n' "$m_tocsv"
printf 'velutto-tool sqbuild: median %.3f s\n' "$m_build"
printf 'csvmidi:              median %.3f s\n' "$m_fromcsv"
awk -v a="$m_tocsv" -v b="$m_dump" 'BEGIN {printf "ratio (midicsv / sqdump): %.1f\n", a / b}'
awk -v a="$m_fromcsv" -v b="$m_build" 'BEGIN {printf "ratio (csvmidi / sqbuild): %.1f\n", a / b}'
