#!/usr/bin/env bash
# playback-under-load.sh [LOOPS] [SECONDS]: the sequencer's lateness (velutto-playback-timing)
# while LOOPS busy loops (default: one per core) run in a session of their own, as a build in
# another terminal would. Run as root, the measurement runs as user nobody, without the right
# to real-time priority that root has.
set -euo pipefail
cd "$(dirname "$0")/.."
loops=${1:-$(nproc)}
seconds=${2:-10}
bench=build/bench/velutto-playback-timing
pids=$(mktemp)
trap 'while read -r pid; do kill "$pid" 2>/dev/null || true; done <"$pids"; rm -f "$pids"' EXIT
setsid bash -c "for i in \$(seq 1 $loops); do (while :; do :; done) & echo \$! >>'$pids'; done" &
wait
sleep 0.5
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg), $loops busy loops"
if [ "$(id -u)" -eq 0 ]; then
  setpriv --reuid=nobody --regid=nogroup --clear-groups "$bench" "$seconds"
else
  "$bench" "$seconds"
fi
