#!/usr/bin/env bash
# setup.sh [PACKAGE...]: installs the Debian packages velutto needs, and the ones named, when
# any is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-dev clang-format
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools qt6-translations-l10n libgl-dev
  libqt6svg6 adwaita-icon-theme
  libfluidsynth-dev libasound2-dev timgm6mb-soundfont libsystemd-dev
  # the detector of song texts' encodings, and a font with Japanese, Chinese and Korean letters
  # for the window tests' pictures of such lyrics
  libuchardet-dev fonts-noto-cjk
  # the icon's sizes, and what checks the install tree: the desktop's validators, the manual
  # page reader, the shells the completion is for
  librsvg2-bin desktop-file-utils appstream shared-mime-info man-db groff-base bash zsh
  # the tools to reach an audio server and listen to it
  pulseaudio-utils libasound2-plugins
  "$@"
)
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
# The tests start an audio server of their own where none runs. A desktop whose server is
# PipeWire keeps it: a second server there would fight it for the desktop's socket.
installed pipewire-pulse || packages+=(pulseaudio)

missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
