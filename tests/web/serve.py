#!/usr/bin/env python3
"""A static file server on 127.0.0.1 for the browser tests and for trying the
package by hand: serves a folder as it is, with the types browsers want for
WebAssembly and the manifest, no special headers.

    serve.py SITE [--mount /probe/=DIR] [--port N]

Prints "serving http://127.0.0.1:PORT/" once it listens (port 0 picks a free
one), and serves until it is stopped.
"""
import argparse
import functools
import http.server
import os
import sys
import urllib.parse

TYPES = {
    ".wasm": "application/wasm",
    ".js": "text/javascript",
    ".mjs": "text/javascript",
    ".webmanifest": "application/manifest+json",
    ".data": "application/octet-stream",
    ".png": "image/png",
    ".html": "text/html; charset=utf-8",
}


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES}
    mounts = []  # (url prefix, folder), longest first

    def translate_path(self, path):
        clean = path.split("?", 1)[0].split("#", 1)[0]
        for prefix, folder in self.mounts:
            if clean.startswith(prefix):
                return self._under(folder, urllib.parse.unquote(clean[len(prefix) - 1:]))
        return self._under(self.directory, urllib.parse.unquote(clean))

    @staticmethod
    def _under(folder, url_path):
        # Resolved like http.server does (no '..' out of the folder), from another root.
        parts = [p for p in url_path.split("/") if p not in ("", ".", "..")]
        return os.path.join(folder, *parts)

    def log_message(self, format, *args):
        if os.environ.get("BUSGAME_SERVE_LOG"):
            super().log_message(format, *args)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("site")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--mount", action="append", default=[], metavar="/PREFIX/=DIR")
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.site, "index.html")):
        sys.exit(f"serve.py: {args.site} has no index.html")
    mounts = []
    for mount in args.mount:
        prefix, sep, folder = mount.partition("=")
        if not sep or not prefix.startswith("/") or not prefix.endswith("/") or not os.path.isdir(folder):
            sys.exit(f"serve.py: --mount wants /PREFIX/=DIR with an existing DIR, got '{mount}'")
        mounts.append((prefix, os.path.abspath(folder)))
    Handler.mounts = sorted(mounts, key=lambda m: -len(m[0]))
    handler = functools.partial(Handler, directory=os.path.abspath(args.site))
    with http.server.ThreadingHTTPServer(("127.0.0.1", args.port), handler) as server:
        print(f"serving http://127.0.0.1:{server.server_address[1]}/", flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass


if __name__ == "__main__":
    main()
