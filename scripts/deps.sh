#!/usr/bin/env bash
# Installs the Debian 12 packages the game needs to build, run and test, when
# any is missing. Sourced by play.sh and test.sh; safe to run again.
set -euo pipefail

BUSGAME_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libepoxy-dev
  libbullet-dev libglm-dev libsqlite3-dev nlohmann-json3-dev libstb-dev
  fonts-dejavu-core libgl1-mesa-dri libegl1 libegl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  python3 clang-format
  desktop-file-utils appstream
  clang libclang-rt-14-dev
  ccache
)

missing=()
for p in "${BUSGAME_PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing missing packages: ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
