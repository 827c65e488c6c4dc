#!/usr/bin/env bash
# Runs two builds of velutto-tool over the same songs with every tool and
# command and the options they are ordinarily used with, and reports every
# run whose output file, standard output, standard error or status differs.
# For the work on speed: a faster tool must write the same bytes.
# usage: bench/same-output.sh OLD_TOOL NEW_TOOL SONG...
#   SONG: .mid files, or folders searched for them; damaged copies of each
#   are made as well (cut short, bytes overwritten, a length field broken).
# Prints one line per difference and a count; status 1 when any differ.
set -euo pipefail
[ $# -ge 3 ] || { sed -n '2,9p' "$0"; exit 2; }
old=$(realpath "$1")
new=$(realpath "$2")
shift 2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/songs"
n=0
add() { cp "$1" "$work/songs/$(printf '%05d' $n).mid"; n=$((n + 1)); }
for source in "$@"; do
  if [ -d "$source" ]; then
    while IFS= read -r -d '' f; do add "$f"; done < <(find "$source" -type f -size -4M -print0 | sort -z)
  else
    add "$source"
  fi
done
# Damaged copies of the first songs: three cuts, a few overwritten bytes,
# a huge length in the first chunk.
for f in $(ls "$work/songs" | head -40); do
  size=$(stat -c %s "$work/songs/$f")
  [ "$size" -gt 30 ] || continue
  base=$work/songs/${f%.mid}
  for cut in $((size / 3)) $((size / 2)) $((size - 3)); do head -c "$cut" "$work/songs/$f" >"$base-cut$cut.mid"; done
  cp "$work/songs/$f" "$base-flip.mid"
  for at in $((size / 5)) $((size / 2)) $((size * 4 / 5)); do
    printf '\x9f' | dd of="$base-flip.mid" bs=1 seek="$at" conv=notrunc status=none
  done
  cp "$work/songs/$f" "$base-long.mid"
  printf '\xff\xff' | dd of="$base-long.mid" bs=1 seek=18 conv=notrunc status=none
done
printf ' 1:60 -> 2:62\n10:36 -> 10:38\n' >"$work/swap.rpl"

# Each line: a command with IN for the song and OUT for the output file.
cat >"$work/commands" <<'EOF'
sqmerge IN OUT
sqmerge -quiet -exact IN OUT
sqsplit IN OUT
sqmend IN OUT
sqchain IN IN OUT
sqclone IN OUT
sqclone -resolution 960 IN OUT
sqclone -copytrack 1-2 IN OUT
sqclone -tracks IN
sqorder -channel -moveempty IN OUT
sqorder -order 2 1 IN OUT
sqlabel -set 1 Title IN OUT
sqnotice -all IN
sqdump IN OUT
sqdump -chunk -short -info IN OUT
sqlyric IN OUT
sqlyric -cakewalk3 IN OUT
sqsing IN OUT
sqslice -from 1 -till 3 IN OUT
sqslice -q -ch 1-9 -units 100-5000 IN OUT
sqramp -fadeout IN OUT
sqramp -sv 20 -ev 90 -st 0:01 -et 0:05 IN OUT
sqramp -time IN OUT
sqshift -q -note +2 -velocity -10% IN OUT
sqshift -q -volume =100 -channel 2-5 IN OUT
sqsweep -channel 1 -volume -loop IN OUT
sqsweep -ctrl 10 -start 100 -end 9000 -loopreverse IN OUT
sqloosen -level 5 -time -vel IN OUT
sqlength -stretch 80 IN OUT
sqlength -increment 10 -channel 1-9 -minlen 10 IN OUT
sqcrop -both IN OUT
sqcrop -start IN OUT
sqroute -q -mapchannel 1-2 3 IN OUT
sqswap -repl SWAP IN OUT
sqsilence -tracks 2,3 -method 0 IN OUT
sqsilence -channels 10 -method 1 IN OUT
sqsilence -tracks 1-3 -channels 1-4 -method 3 IN OUT
sqparts -drum IN OUT
sqparts -both -name IN OUT
sqparts -program -channel 9 10 IN OUT
sqparts IN
sqclick IN OUT
sqprime -gm -setup IN OUT
sqprime -gs -xg -init IN OUT
sqharmony -marker IN OUT
sqharmony -half -lyric IN OUT
sqharmony -info IN
trackinfo -verbose IN
trackinfo IN
info IN
polyphony IN
compress IN OUT
EOF

# Runs one command of one song with one build in a folder of its own; the
# files written, the streams and the status are left there.
run_one() {  # tool dir command...
  local tool=$1 dir=$2
  shift 2
  mkdir -p "$dir"
  cp "$song" "$dir/in.mid"
  local args=() word
  for word in "$@"; do
    case $word in IN) args+=(in.mid) ;; OUT) args+=(out.mid) ;; SWAP) args+=("$work/swap.rpl") ;; *) args+=("$word") ;; esac
  done
  (cd "$dir" && timeout 60 "$tool" "${args[@]}" >stdout 2>stderr </dev/null; echo $? >status) || true
  rm -f "$dir/in.mid"
}

compare_song() {  # song file
  song=$1
  local name line i=0
  name=$(basename "$song" .mid)
  while IFS= read -r line; do
    i=$((i + 1))
    local a=$work/run/$name/$i/old b=$work/run/$name/$i/new
    # shellcheck disable=SC2086
    run_one "$old" "$a" $line
    # shellcheck disable=SC2086
    run_one "$new" "$b" $line
    if ! diff -rq "$a" "$b" >/dev/null; then
      # A tool that adds chance seeds from the clock: the second may have changed.
      # shellcheck disable=SC2086
      { rm -rf "$a" "$b"; run_one "$old" "$a" $line; run_one "$new" "$b" $line; }
      diff -rq "$a" "$b" >/dev/null || echo "DIFFERS: $name: $line"
    fi
    rm -rf "$work/run/$name/$i"
  done <"$work/commands"
}
export -f run_one compare_song
export old new work

find "$work/songs" -name '*.mid' | sort |
  xargs -P "${JOBS:-4}" -I{} bash -c 'compare_song "$1"' _ {} >"$work/report" || true
songs=$(find "$work/songs" -name '*.mid' | wc -l)
commands=$(wc -l <"$work/commands")
cat "$work/report"
differ=$(grep -c DIFFERS "$work/report" || true)
echo "$songs songs x $commands commands: $differ differ"
[ "$differ" -eq 0 ]
