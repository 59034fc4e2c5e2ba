#!/usr/bin/env bash
# Instructions of a steady frame of play per level, counted by callgrind (a
# count repeats whatever the machine's load, unlike a time); see
# docs/performance.md, "Frame cost in instructions".
#
#   tools/frame_cost.sh [BUILD_DIR] [LEVEL_INDEX...]   (default: build, levels 0 and 15)
#
# BUILD_DIR is a tree configured with -DBUSGAME_BENCH=ON (it holds
# busgame_frame_cost). "frame" is everything World::step does in a steady
# frame without drawing; "bullet" the part of it inside the physics
# library's own step, the floor the frame is held against.
set -euo pipefail
BUILD=${1:-build}
shift || true
LEVELS=("$@")
[ ${#LEVELS[@]} -eq 0 ] && LEVELS=(0 15)
FRAMES=${FRAMES:-60}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

printf '%-6s %12s %12s %7s\n' level frame bullet ratio
for level in "${LEVELS[@]}"; do
  cg="$out/cg.$level"
  valgrind --tool=callgrind --callgrind-out-file="$cg" '--toggle-collect=measuredFrames(*' \
    "$BUILD/busgame_frame_cost" "$level" "$FRAMES" >"$out/log.$level" 2>&1 || {
    cat "$out/log.$level" >&2
    exit 1
  }
  annotated=$(callgrind_annotate --inclusive=yes --threshold=100 "$cg")
  total=$(grep -m1 'PROGRAM TOTALS' <<<"$annotated" | awk '{gsub(",", "", $1); print $1}')
  bullet=$(grep -m1 'btDiscreteDynamicsWorld::stepSimulation' <<<"$annotated" | awk '{gsub(",", "", $1); print $1}')
  printf '%-6s %12d %12d %7.2f\n' "$level" $((total / FRAMES)) $((bullet / FRAMES)) "$(awk -v t="$total" -v b="$bullet" 'BEGIN { print t / b }')"
done
