#!/usr/bin/env bash
# Installs the Debian 12 packages the game needs to build, run and test, when
# any is missing. Sourced by play.sh and test.sh; safe to run again.
#   scripts/deps.sh        the desktop build
#   scripts/deps.sh web    the browser build too (scripts/web.sh)
set -euo pipefail

BUSGAME_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libgl-dev libgles-dev
  libbullet-dev libglm-dev libsqlite3-dev nlohmann-json3-dev libstb-dev
  fonts-dejavu-core libgl1-mesa-dri libegl1 libegl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  python3 clang-format
  desktop-file-utils appstream
  clang libclang-rt-14-dev
  ccache
)
# The browser build: Debian's emscripten (with its clang, lld and binaryen),
# apt's source tools for the libraries' source packages (and tclsh, which
# SQLite's amalgamation is made with), and chromium with node for the browser
# tests (playwright-core comes from npm into the web cache).
BUSGAME_WEB_PACKAGES=(
  emscripten dpkg-dev tcl debian-archive-keyring
  chromium nodejs
)
if [ "${1:-}" = "web" ]; then
  BUSGAME_PACKAGES+=("${BUSGAME_WEB_PACKAGES[@]}")
  # npm ships with some builds of node; Debian's own comes as a package.
  if ! command -v npm >/dev/null; then BUSGAME_PACKAGES+=(npm); fi
fi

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
