#!/usr/bin/env bash
# The game's Debian package on a clean system: builds the package (cpack -G
# DEB), makes a fresh Debian 12 with debootstrap (once; later runs reuse it),
# installs the package there with apt (which brings its dependencies from
# Debian's mirror) and runs the installed game inside it: --version, then a
# headless run of 120 frames from the first scene.
#
#   sudo tools/check_package.sh [BUILD_DIR] [ROOT_DIR]
#
# Needs root (debootstrap, chroot, mounting /proc) and the Debian mirror; the
# first run takes a few minutes, so it is not part of the test command.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$here/build-package}"
root="${2:-/var/tmp/busgame-debootstrap}"
mirror="${BUSGAME_DEBIAN_MIRROR:-http://deb.debian.org/debian}"

if [ "$(id -u)" -ne 0 ]; then
  echo "check_package.sh: run as root (debootstrap and chroot need it)" >&2
  exit 2
fi
command -v debootstrap >/dev/null || apt-get install -y -qq --no-install-recommends debootstrap

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUSGAME_BENCH=OFF >/dev/null
cmake --build "$build" -j 3 --target busgame busgame_icons
rm -f "$build"/busgame_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb="$(ls "$build"/busgame_*.deb)"
echo "package: $deb"
dpkg-deb --info "$deb" | sed -n '/Depends/p'

if [ ! -x "$root/usr/bin/apt-get" ]; then
  debootstrap --variant=minbase bookworm "$root" "$mirror"
fi
cp /etc/resolv.conf "$root/etc/resolv.conf"
mountpoint -q "$root/proc" || mount -t proc proc "$root/proc"
trap 'umount "$root/proc" 2>/dev/null || true' EXIT

cp "$deb" "$root/tmp/busgame.deb"
chroot "$root" apt-get update -qq
chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq /tmp/busgame.deb >/dev/null
echo "installed: $(chroot "$root" dpkg-query -W -f='${Package} ${Version}' busgame)"

run() { chroot "$root" env -i HOME=/root PATH=/usr/bin:/bin SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$@"; }
version="$(run busgame --version)"
echo "--version: $version"
[ "$version" = "busgame $(sed -n 's/^#define BUSGAME_VERSION "\(.*\)"/\1/p' "$build/generated/busgame/Version.h")" ]
run sh -c 'cd /tmp && busgame --headless --frames 120 --screenshot /tmp/busgame-check.png'
cp "$root/tmp/busgame-check.png" "$build/package-check.png"
run sh -c 'test -s /root/.local/state/busgame/busgame.log && test -d /root/.cache/busgame && test -f /root/.local/share/busgame/prefs.sqlite3'
echo "the package installs and runs on a fresh Debian 12; its last frame: $build/package-check.png"
