#!/usr/bin/env bash
# Runs every tool and command of velutto-tool with ordinary options on one
# generated song, and in the same run a plain copy of the song and the peers
# (a merge written with Python's mido, midicsv and csvmidi), each RUNS times
# in turn, and prints a table: median wall time, peak memory, the ratio to
# the plain copy and to sqmerge. The Python merge runs at most three times.
# Left out: render (the synthesizer takes minutes for this song), play and
# devices (a sound device), batch (bench/batch_bench.cpp measures it).
# usage: bench/compare-all.sh [BUILD_DIR] [RUNS] [MEGABYTES]
# Needs GNU time nowhere: bench/velutto-measure takes the child's own figures.
set -euo pipefail
build=${1:-build}
runs=${2:-7}
megabytes=${3:-10}
# VELUTTO_TOOL names another velutto-tool to measure, an older build say.
tool=$(realpath "${VELUTTO_TOOL:-$build/velutto-tool}")
measure=$(realpath "$build/bench/velutto-measure")
generate=$(realpath "$build/bench/velutto-generate-song")
# PEERS=0 leaves the peers out, for a quick look.
peers=${PEERS:-1}
if ((peers)) && ! /usr/bin/python3 -c "import mido" 2>/dev/null; then
  echo "python3-mido is missing (apt-get install python3-mido): no peers"
  peers=0
fi
if ((peers)) && ! { command -v midicsv && command -v csvmidi; } >/dev/null; then
  echo "midicsv is missing (apt-get install midicsv): no peers"
  peers=0
fi

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$generate" song.mid "$megabytes" >/dev/null
"$tool" sqmerge -quiet song.mid merged.mid >/dev/null 2>&1
"$tool" sqdump song.mid song.txt >/dev/null 2>&1
"$tool" sqharmony -lyric song.mid lyrics.mid >/dev/null 2>&1
printf ' 1:60 -> 2:62\n10:36 -> 10:38\n' >swap.rpl
if ((peers)); then
  midicsv song.mid song.csv
  cat >merge.py <<'PY'
import sys, mido
song = mido.MidiFile(sys.argv[1])
merged = mido.MidiFile(type=0, ticks_per_beat=song.ticks_per_beat)
merged.tracks.append(mido.merge_tracks(song.tracks))
merged.save(sys.argv[2])
PY
fi

# name | command line, run in the work folder
rows=(
  "copy (cat)|sh -c 'cat song.mid >copy.mid'"
  "sqmerge|$tool sqmerge -quiet song.mid out.mid"
  "sqsplit|$tool sqsplit merged.mid out.mid"
  "sqmend|$tool sqmend song.mid out.mid"
  "sqchain (one song)|$tool sqchain merged.mid out.mid"
  "sqchain (two songs)|$tool sqchain merged.mid merged.mid out.mid"
  "sqclone -resolution 960|$tool sqclone -resolution 960 song.mid out.mid"
  "sqorder -channel|$tool sqorder -channel song.mid out.mid"
  "sqlabel -set 2|$tool sqlabel -set 2 Melody song.mid out.mid"
  "sqnotice -all|$tool sqnotice -all song.mid"
  "sqdump|$tool sqdump song.mid out.txt"
  "sqbuild|$tool sqbuild song.txt out.mid"
  "sqlyric|$tool sqlyric song.mid out.mid"
  "sqsing (lyrics of chords)|$tool sqsing lyrics.mid out.kar"
  "sqslice -from 60 -till 600|$tool sqslice -q -from 60 -till 600 song.mid out.mid"
  "sqramp -fadeout|$tool sqramp -fadeout song.mid out.mid"
  "sqshift -note +2|$tool sqshift -q -note +2 song.mid out.mid"
  "sqsweep -loop|$tool sqsweep -channel 1 -volume -loop song.mid out.mid"
  "sqloosen -time -vel|$tool sqloosen -level 5 -time -vel song.mid out.mid"
  "sqlength -stretch 80|$tool sqlength -stretch 80 song.mid out.mid"
  "sqcrop -both|$tool sqcrop -both song.mid out.mid"
  "sqroute -map 1-2 3|$tool sqroute -q -mapchannel 1-2 3 song.mid out.mid"
  "sqswap -repl|$tool sqswap -repl swap.rpl song.mid out.mid"
  "sqsilence -method 0|$tool sqsilence -tracks 2,3 -method 0 song.mid out.mid"
  "sqparts -drum|$tool sqparts -drum song.mid out.mid"
  "sqparts -both|$tool sqparts -both song.mid out.mid"
  "sqclick|$tool sqclick song.mid out.mid"
  "sqprime -gm -setup|$tool sqprime -gm -setup song.mid out.mid"
  "sqharmony -marker|$tool sqharmony -marker song.mid out.mid"
  "sqharmony -info|$tool sqharmony -info song.mid"
  "trackinfo -verbose|$tool trackinfo -verbose song.mid"
  "info|$tool info song.mid"
  "polyphony|$tool polyphony song.mid"
  "compress|$tool compress song.mid out.mid"
  "roll|$tool roll song.mid out.svg"
)
if ((peers)); then
  rows+=(
    "peer: mido merge|/usr/bin/python3 merge.py song.mid peer.mid"
    "peer: midicsv|midicsv song.mid peer.csv"
    "peer: csvmidi|csvmidi song.csv peer.mid"
  )
fi

declare -A times memory status
for ((i = 0; i < runs; i++)); do
  for row in "${rows[@]}"; do
    name=${row%%|*}
    # The Python merge takes a minute a run: three runs of it tell enough.
    [[ $name == "peer: mido merge" ]] && ((i >= 3)) && continue
    read -r seconds kilobytes code < <(eval "$measure ${row#*|}")
    times[$name]+="$seconds "
    memory[$name]=$kilobytes
    status[$name]=$code
    rm -f out.mid out.txt out.kar out.svg copy.mid peer.mid peer.csv
  done
done

median() { tr ' ' '\n' | grep . | sort -g | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }

copy=$(median <<<"${times[copy (cat)]}")
merge=$(median <<<"${times[sqmerge]}")
printf 'song: %s bytes (%s MB generated), %d runs each, in turn; load before: %s\n' \
  "$(stat -c %s song.mid)" "$megabytes" "$runs" "$load_before"
printf '%-28s %10s %10s %9s %9s %s\n' "work" "median s" "peak MB" "x copy" "x sqmerge" "status"
for row in "${rows[@]}"; do
  name=${row%%|*}
  m=$(median <<<"${times[$name]}")
  awk -v n="$name" -v m="$m" -v kb="${memory[$name]}" -v c="$copy" -v g="$merge" -v s="${status[$name]}" \
    'BEGIN {printf "%-28s %10.3f %10.1f %9.1f %9.2f %s\n", n, m, kb / 1024, m / c, m / g, s}'
done
printf 'load after: %s\n' "$(cut -d' ' -f1-3 /proc/loadavg)"
