#!/usr/bin/env bash
# try-package.sh DEB [ROOT]: installs the package on a clean Debian 12, made with debootstrap in
# ROOT (default /var/tmp/velutto-bookworm) and entered with chroot, its dependencies from
# Debian's mirror; then runs it there as a user would: velutto-tool --list, a song compiled
# from its text form and converted, the completion, and velutto starting with the song on the
# offscreen platform. Needs root. A ROOT of an earlier run is used again, without velutto;
# remove it for a system as clean as new.
set -euo pipefail
cd "$(dirname "$0")/.."
deb=$(realpath "$1")
root=${2:-/var/tmp/velutto-bookworm}
mirror=${MIRROR:-http://deb.debian.org/debian}
scripts/setup.sh debootstrap

if [ ! -f "$root/etc/debian_version" ]; then
  echo "== debootstrap bookworm into $root"
  debootstrap --variant=minbase bookworm "$root" "$mirror" >"$root.debootstrap.log" 2>&1 ||
    { tail -20 "$root.debootstrap.log"; exit 1; }
fi
mount -t proc proc "$root/proc"
mount -t devpts devpts "$root/dev/pts"
trap 'umount "$root/dev/pts" "$root/proc"' EXIT
inside() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }

echo "== apt-get install $(basename "$deb") (without recommended packages)"
cp "$deb" "$root/tmp/"
if inside dpkg -s velutto >/dev/null 2>&1; then inside apt-get purge -y -qq velutto >/dev/null; fi
inside apt-get update -qq
inside env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
  "/tmp/$(basename "$deb")" >/dev/null
inside dpkg -s velutto | grep -E '^(Status|Version)'
echo "packages installed in all: $(inside dpkg-query -W | wc -l)"

work=/tmp/velutto-try
rm -rf "$root$work"
mkdir -p "$root$work"
cp examples/lyrics.txt "$root$work/"
echo "== velutto-tool --version; velutto-tool --list"
inside velutto-tool --version
inside velutto-tool --list | head -3
echo "== a song from its text form, to format 0, its information"
inside sh -c "cd $work && velutto-tool sqbuild lyrics.txt lyrics.mid >/dev/null && \
  velutto-tool sqmerge -quiet lyrics.mid merged.mid && velutto-tool info merged.mid | head -5 && \
  velutto-tool render merged.mid merged.wav && ls -l $work"
echo "== bash completion"
inside bash -c 'source /usr/share/bash-completion/completions/velutto-tool
  COMP_WORDS=(velutto-tool sqme); COMP_CWORD=1; _velutto_tool; echo "${COMPREPLY[@]}"'
echo "== velutto with the song, offscreen, for five seconds"
status=0
inside env HOME=$work QT_QPA_PLATFORM=offscreen timeout 5 velutto "$work/lyrics.mid" || status=$?
log="$root$work/.local/state/velutto/velutto.log"
if [ "$status" -eq 124 ] && grep -q "New VELUTTO session" "$log"; then
  echo "velutto started with the song and ran until stopped; its log: $(head -c 200 "$log")"
else
  echo "velutto did not start (status $status)"
  exit 1
fi
