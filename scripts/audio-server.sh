#!/usr/bin/env bash
# audio-server.sh start|stop DIR: the audio server of a test run. When no audio server answers
# (a machine without a desktop session, CI), start runs a private PulseAudio server with a null
# sink, reachable at DIR/native, and stop ends it; the sound tests find it there (and play to
# a sink of their own on whichever server answers). Without PulseAudio they skip and say why.
# Works as a normal user and as root: the server keeps its files in DIR, not in a home folder.
set -euo pipefail
action=$1
dir=$(mkdir -p "$2" && cd "$2" && pwd)
runtime=$dir/runtime

answers() { timeout 5 pactl "$@" info >/dev/null 2>&1; }

start() {
  stop  # what an earlier run left
  if ! command -v pactl >/dev/null; then
    echo "audio: no pactl (pulseaudio-utils); the sound tests skip"
    return
  fi
  if answers; then
    echo "audio: an audio server is running; the tests use it"
    return
  fi
  if ! command -v pulseaudio >/dev/null; then
    echo "audio: no audio server and no pulseaudio to start one; the sound tests skip"
    return
  fi
  mkdir -p "$runtime" "$dir/state"
  chmod 700 "$runtime"
  # A bare environment: no session bus, no display, nothing of the user's.
  env -i PATH="$PATH" HOME="$dir" XDG_RUNTIME_DIR="$runtime" XDG_CONFIG_HOME="$dir/config" \
    PULSE_RUNTIME_PATH="$runtime" PULSE_STATE_PATH="$dir/state" \
    pulseaudio --daemonize=yes --use-pid-file=yes --exit-idle-time=-1 -n --disallow-exit \
    --log-target=file:"$dir/server.log" \
    --load="module-null-sink sink_name=velutto_tests" \
    --load="module-native-protocol-unix auth-anonymous=1 socket=$dir/native"
  for _ in $(seq 50); do
    if answers --server="unix:$dir/native"; then
      echo "audio: a private PulseAudio server at $dir/native"
      return
    fi
    sleep 0.1
  done
  echo "audio: the private PulseAudio server did not start (see $dir/server.log)" >&2
  exit 1
}

stop() {
  if [ -f "$runtime/pid" ]; then
    local pid
    pid=$(cat "$runtime/pid")
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 50); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
  fi
  rm -f "$runtime/pid" "$dir/native"
}

case $action in
  start) start ;;
  stop) stop ;;
  *) echo "usage: audio-server.sh start|stop DIR" >&2; exit 2 ;;
esac
