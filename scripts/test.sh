#!/usr/bin/env bash
# Build everything with warnings as errors and run the whole test suite
# headless (no display or audio device needed), then the browser build and its
# tests in chromium (scripts/web.sh --test), then the threaded tests under
# ThreadSanitizer, then the fuzz targets, then the same tests once more built
# with AddressSanitizer and UBSan.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/deps.sh"
jobs="$(nproc)"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

build="$root/build-test"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUSGAME_WERROR=ON >/dev/null
cmake --build "$build" -j "$jobs"
(cd "$build" && ctest --output-on-failure -j "$jobs" --timeout 300)

# The browser build and its tests in Debian's chromium (docs/web.md): the
# libraries are built once into the web cache, the game through ccache.
# BUSGAME_WEB_TESTS=0 skips it.
if [ "${BUSGAME_WEB_TESTS:-1}" != "0" ]; then
  BUSGAME_WEB_JOBS="$jobs" bash "$root/scripts/web.sh" --test
fi

# The threaded tests under ThreadSanitizer, in a small tree of their own: the
# engine and the ad networks' thread only, so it is quick on any machine.
tsan="$root/build-tsan"
cmake -S "$root" -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUSGAME_TSAN_TESTS=ON \
  -DBUSGAME_WERROR=ON >/dev/null
cmake --build "$tsan" -j "$jobs"
(cd "$tsan" && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 ctest --output-on-failure -j "$jobs" --timeout 300)

# The fuzz targets (fuzz/), built with clang, AddressSanitizer and UBSan in a
# tree of their own: each runs over its seeds and committed corpus, then
# BUSGAME_FUZZ_SECONDS (default 15) past them.
fuzz="$root/build-fuzz"
cmake -S "$root" -B "$fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUSGAME_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$fuzz" -j "$jobs"
(cd "$fuzz" && ctest --output-on-failure -j "$jobs" --timeout 600)

# Sanitizers: the test program and the game, no benchmarks. A sanitizer build
# takes about twice as long as the normal one, so on a machine with fewer than
# four cores only the game is built with them, for the monkey soak (random
# hands on every screen, Soak.Monkey); BUSGAME_SANITIZE_TESTS=1 runs the whole
# suite there too, =0 skips the sanitizer pass.
want="${BUSGAME_SANITIZE_TESTS:-auto}"
if [ "$want" = "auto" ]; then
  if [ "$jobs" -ge 4 ]; then want=1; else want=soak; fi
fi
if [ "$want" = "0" ]; then
  echo "Sanitizer pass skipped (BUSGAME_SANITIZE_TESTS=0)."
  exit 0
fi
san="$root/build-sanitize"
cmake -S "$root" -B "$san" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1" \
  -DBUSGAME_SANITIZE=ON -DBUSGAME_BENCH=OFF -DBUSGAME_WERROR=ON >/dev/null
# Leak checks are off: Mesa's GL driver leaks a few bytes whenever a context
# is destroyed, from code loaded at run time that leak reports cannot name (so
# no suppression can single it out). Memory errors and undefined behaviour
# still stop the run.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
if [ "$want" = "1" ]; then
  cmake --build "$san" -j "$jobs"
  (cd "$san" && ctest --output-on-failure -j "$jobs" --timeout 600)
else
  echo "On this ${jobs}-core machine the sanitizer pass runs the monkey soak only (BUSGAME_SANITIZE_TESTS=1 runs every test)."
  cmake --build "$san" -j "$jobs" --target busgame
  (cd "$san" && ctest --output-on-failure -R '^Soak\.' --timeout 600)
fi
