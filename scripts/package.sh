#!/usr/bin/env bash
# package.sh [DIR]: builds the Debian package velutto_<version>_<arch>.deb in DIR (default
# build-package) with Debian's compiler and linker flags, then checks it with lintian. JOBS
# limits the parallel compiles (default: one per processor).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh dpkg-dev file lintian
dir=${1:-build-package}

# Debian's hardening, all of it, and no path of this machine in the programs.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELUTTO_TESTS=OFF \
  -DVELUTTO_BENCH=OFF -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_CXX_FLAGS="$cxxflags" \
  -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
ninja -C "$dir" -j "${JOBS:-$(nproc)}"
rm -f "$dir"/velutto_*.deb
(cd "$dir" && cpack -G DEB >/dev/null)
deb=$(ls "$dir"/velutto_*.deb)
echo "$deb"
# Errors fail the build; warnings and notes are shown.
lintian --info --display-info --fail-on error "$deb"
