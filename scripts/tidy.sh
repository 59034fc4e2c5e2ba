#!/usr/bin/env bash
# clang-tidy over the game's sources with the checks in .clang-tidy, on a tree
# of its own configured without precompiled headers (clang-tidy cannot read
# GCC's). Not part of scripts/test.sh: on two cores it takes about half an
# hour. Files may be named to check only those:
#   scripts/tidy.sh src/platform/render/StaticBatcher.cpp
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
tree="$root/build-tidy"
jobs="${BUSGAME_TIDY_JOBS:-$(nproc)}"
cmake -S "$root" -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON \
  -DBUSGAME_BENCH=OFF >/dev/null
if [ "$#" -gt 0 ]; then
  files=("$@")
else
  files=("$root/src/")
fi
run-clang-tidy -quiet -j "$jobs" -p "$tree" "${files[@]}"
