#!/usr/bin/env bash
# Builds the game for the browser (WebAssembly and WebGL 2) and writes the
# package, a folder of static files any static server can host:
#   scripts/web.sh                 build into build-web/, package in build-web/site/
#   scripts/web.sh --test          also run the browser tests (tests/web/)
#   scripts/web.sh --serve [PORT]  also serve the package on 127.0.0.1 (default 8080)
#   scripts/web.sh --deps          only build the libraries into the cache
#
# Everything comes from Debian: emscripten, chromium and node from its packages
# (scripts/deps.sh web), and SDL2, Bullet and SQLite from its source packages,
# fetched by apt through a source list of our own (apt's signed lists check
# every file) and built with Debian's emscripten into a cache outside the work
# tree. The cache is keyed by the libraries' versions and the flags they are
# built with, so a second run reuses it; nothing of those sources enters the
# repository. The cache folder is $BUSGAME_WEB_CACHE, else
# ${XDG_CACHE_HOME:-~/.cache}/busgame-web (the game's own cache folder is
# busgame/, which the game may clear).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

run_tests=0
deps_only=0
serve_port=""
while [ $# -gt 0 ]; do
  case "$1" in
    --test) run_tests=1 ;;
    --deps) deps_only=1 ;;
    --serve)
      serve_port=8080
      if [ $# -gt 1 ] && [[ "$2" =~ ^[0-9]+$ ]]; then serve_port="$2"; shift; fi
      ;;
    -h | --help)
      sed -n '2,7p' "$0" | sed 's/^# \{0,1\}//'
      exit 0
      ;;
    *)
      echo "web.sh: unknown option '$1' (try --help)" >&2
      exit 2
      ;;
  esac
  shift
done

bash "$root/scripts/deps.sh" web
jobs="${BUSGAME_WEB_JOBS:-$(nproc)}"
cache="${BUSGAME_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/busgame-web}"
build="${BUSGAME_WEB_BUILD:-$root/build-web}"
mkdir -p "$cache"
log() { echo "web.sh: $*"; }

# Debian's emscripten finds its JavaScript modules (acorn) only here.
export NODE_PATH=/usr/share/nodejs
# Emscripten's system libraries go to a writable cache of our own: Debian's is
# read-only and lacks the variants the game links (exceptions, WebGL 2).
export EM_CACHE="$cache/emcache" EM_FROZEN_CACHE="" EMCC_CORES="$jobs"

# --- Debian source packages -------------------------------------------------
apt_dir="$cache/apt"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/parts"
cat >"$apt_dir/sources.list" <<'EOF'
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm-updates main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian-security bookworm-security main
EOF
apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/parts"
  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o "APT::Sandbox::User=$(id -un)")
# The lists are read again once a week (or with BUSGAME_WEB_REFRESH=1): a new
# Debian revision of a library gives a new cache key and a fresh build.
stamp="$apt_dir/updated"
if [ ! -f "$stamp" ] || [ -n "${BUSGAME_WEB_REFRESH:-}" ] || [ -n "$(find "$stamp" -mtime +7)" ]; then
  log "reading Debian's source lists"
  apt-get "${apt_opts[@]}" -qq update
  touch "$stamp"
fi

# The upstream versions the game is built and tested against; Debian's newest
# revision of each is taken.
declare -A want=([libsdl2]=2.26.5 [bullet]=3.24 [sqlite3]=3.40.1)
declare -A version
for pkg in libsdl2 bullet sqlite3; do
  v="$(apt-cache "${apt_opts[@]}" showsrc "$pkg" | sed -n 's/^Version: //p' |
    grep -F "${want[$pkg]}" | sort -V | tail -n 1 || true)"
  if [ -z "$v" ]; then
    echo "web.sh: Debian's source lists have no $pkg ${want[$pkg]}" >&2
    exit 1
  fi
  version[$pkg]="$v"
done

# How the libraries are built. Anything here changes the cache key.
web_cflags="-O2"
sdl_flags=(-DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF
  -DSDL_ATOMIC=ON -DSDL_AUDIO=ON -DSDL_VIDEO=ON -DSDL_JOYSTICK=ON -DSDL_HAPTIC=OFF -DSDL_SENSOR=OFF
  -DSDL_LOCALE=OFF -DSDL_POWER=OFF -DSDL_FILESYSTEM=ON -DSDL_TIMERS=ON -DSDL_HIDAPI=OFF)
bullet_flags=(-DUSE_DOUBLE_PRECISION=OFF -DBUILD_SHARED_LIBS=OFF -DBUILD_EXTRAS=OFF -DBUILD_BULLET2_DEMOS=OFF
  -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF
  -DINSTALL_LIBS=ON -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF)
# Debian's options that change what SQL does, without threads or extensions.
sqlite_flags=(-DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_SECURE_DELETE
  -DSQLITE_ENABLE_COLUMN_METADATA -DSQLITE_LIKE_DOESNT_MATCH_BLOBS -DSQLITE_USE_URI=1
  -DSQLITE_MAX_SCHEMA_RETRY=25 -DSQLITE_DEFAULT_MEMSTATUS=0)
emcc_version="$(emcc --version | sed -n '1s/.* \([0-9][0-9.]*\) .*/\1/p')"
# The header-only libraries are copied from their Debian packages.
headers="$(dpkg-query -W -f='${Version} ' nlohmann-json3-dev libglm-dev libstb-dev)"
recipe="$emcc_version $headers ${version[*]} $web_cflags ${sdl_flags[*]} ${bullet_flags[*]} ${sqlite_flags[*]}"
key="sdl2-${version[libsdl2]}_bullet-${version[bullet]}_sqlite-${version[sqlite3]}_$(echo "$recipe" | sha1sum | cut -c1-10)"
key="${key//+/-}"
prefix="$cache/deps/$key"
work="$cache/work/$key"
mkdir -p "$prefix/include" "$prefix/lib" "$work"

fetch() { # fetch PKG -> prints the unpacked source folder
  local pkg="$1" dir="$work/src-$1"
  if [ ! -f "$dir/.fetched" ]; then
    rm -rf "$dir" && mkdir -p "$dir"
    (cd "$dir" && apt-get "${apt_opts[@]}" -qq source "$pkg=${version[$pkg]}" >/dev/null)
    touch "$dir/.fetched"
  fi
  find "$dir" -mindepth 1 -maxdepth 1 -type d | head -n 1
}

timed() { # timed NAME COMMAND...: runs it and says how long it took
  local start=$SECONDS
  "$@"
  log "$1 took $((SECONDS - start)) s"
}

quiet() { # quiet LOG COMMAND...: the command's output goes to LOG, shown when it fails
  if ! "${@:2}" >"$1" 2>&1; then
    tail -n 40 "$1" >&2
    echo "web.sh: failed: ${*:2} (whole log: $1)" >&2
    return 1
  fi
}

build_sdl2() {
  local src
  src="$(fetch libsdl2)"
  # The configure step (minutes of link checks) is kept with the build folder.
  quiet "$work/sdl2-configure.log" emcmake cmake -S "$src" -B "$work/build-sdl2" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS="$web_cflags" -DCMAKE_INSTALL_PREFIX="$prefix" "${sdl_flags[@]}"
  quiet "$work/sdl2-build.log" cmake --build "$work/build-sdl2" -j "$jobs"
  quiet "$work/sdl2-install.log" cmake --install "$work/build-sdl2"
}

build_bullet() {
  local src
  src="$(fetch bullet)"
  quiet "$work/bullet-configure.log" emcmake cmake -S "$src" -B "$work/build-bullet" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS="$web_cflags" -DCMAKE_INSTALL_PREFIX="$prefix" "${bullet_flags[@]}"
  quiet "$work/bullet-build.log" cmake --build "$work/build-bullet" -j "$jobs" \
    --target LinearMath BulletCollision BulletDynamics BulletSoftBody
  # Only the libraries the game links, with the headers Debian installs.
  local lib
  for lib in LinearMath BulletCollision BulletDynamics BulletSoftBody; do
    cp "$(find "$work/build-bullet/src/$lib" -name "lib$lib.a" | head -n 1)" "$prefix/lib/"
  done
  (cd "$src/src" && find . -name '*.h' -exec install -D -m 644 {} "$prefix/include/bullet/{}" \;)
}

build_sqlite() {
  local src
  src="$(fetch sqlite3)"
  # The amalgamation is made by the source's own native tools (tclsh, cc).
  if [ ! -f "$work/sqlite-native/sqlite3.c" ]; then
    mkdir -p "$work/sqlite-native"
    (cd "$work/sqlite-native" && quiet configure.log "$src/configure" --disable-tcl && quiet make.log make sqlite3.c)
  fi
  emcc $web_cflags "${sqlite_flags[@]}" -c "$work/sqlite-native/sqlite3.c" -o "$work/sqlite3.o"
  emar rcs "$prefix/lib/libsqlite3.a" "$work/sqlite3.o"
  install -m 644 "$work/sqlite-native/sqlite3.h" "$work/sqlite-native/sqlite3ext.h" "$prefix/include/"
}

deps_start=$SECONDS
for dep in sdl2 bullet sqlite; do
  if [ ! -f "$prefix/.$dep-done" ]; then
    log "building $dep for the browser into $prefix"
    timed "build_$dep"
    touch "$prefix/.$dep-done"
  fi
done
# The header-only libraries come from their Debian packages as they are.
for hdr in nlohmann glm stb; do
  if [ ! -e "$prefix/include/$hdr" ]; then cp -r "/usr/include/$hdr" "$prefix/include/$hdr"; fi
done
log "libraries ready in $((SECONDS - deps_start)) s ($prefix)"
if [ "$deps_only" = 1 ]; then exit 0; fi

# --- The game ---------------------------------------------------------------
game_start=$SECONDS
mkdir -p "$build"
quiet "$build/configure.log" emcmake cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DBUSGAME_WEB_PREFIX="$prefix" -DBUSGAME_WERROR=ON
cmake --build "$build" -j "$jobs"
log "game built in $((SECONDS - game_start)) s; the package is $build/site"

if [ "$run_tests" = 1 ]; then
  bash "$root/tests/web/run.sh" "$build/site"
fi
if [ -n "$serve_port" ]; then
  log "serving $build/site on http://127.0.0.1:$serve_port/ (Ctrl+C stops)"
  python3 -m http.server "$serve_port" --bind 127.0.0.1 --directory "$build/site"
fi
