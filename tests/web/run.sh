#!/usr/bin/env bash
# Runs the browser tests against a built package:
#   tests/web/run.sh [SITE [PROBE]]     (defaults: build-web/site, build-web/probe)
# with Debian's chromium driven by playwright-core, installed from npm at the
# version package-lock.json pins into the web cache (outside the work tree).
# BUSGAME_WEB_VERBOSE=1 shows the page's console; extra arguments after "--"
# go to node's test runner (e.g. -- --test-name-pattern=portrait).
# BUSGAME_WEB_FIGURES=1 measures the figures of docs/web.md instead (figures.mjs).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
site="$root/build-web/site"
probe="$root/build-web/probe"
if [ $# -gt 0 ] && [ "$1" != "--" ]; then site="$1"; shift; fi
if [ $# -gt 0 ] && [ "$1" != "--" ]; then probe="$1"; shift; fi
if [ $# -gt 0 ] && [ "$1" = "--" ]; then shift; fi
cache="${BUSGAME_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/busgame-web}"

if [ ! -f "$site/index.html" ]; then
  echo "run.sh: no package in $site (scripts/web.sh builds it)" >&2
  exit 2
fi

# playwright-core at the pinned version, installed again only when the lock changes.
npm_dir="$cache/npm"
lock_hash="$(sha1sum "$here/package-lock.json" | cut -c1-12)"
if [ ! -f "$npm_dir/.installed-$lock_hash" ]; then
  rm -rf "$npm_dir" && mkdir -p "$npm_dir"
  cp "$here/package.json" "$here/package-lock.json" "$npm_dir/"
  (cd "$npm_dir" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
  touch "$npm_dir/.installed-$lock_hash"
fi

export BUSGAME_WEB_NODE_MODULES="$npm_dir/node_modules"
export BUSGAME_WEB_SITE="$(cd "$site" && pwd)"
if [ -f "$probe/index.html" ]; then export BUSGAME_WEB_PROBE="$(cd "$probe" && pwd)"; fi
if [ -n "${BUSGAME_WEB_FIGURES:-}" ]; then
  exec node "$here/figures.mjs" "$@"
fi
node --test --test-concurrency=1 "$@" "$here"/*.test.mjs
