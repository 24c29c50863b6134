#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Serves the page (build/web) as a school's static web server would
(docs/web-hosting.md has the same for nginx, Apache and Caddy): each file
with its type (application/wasm for the program), compressed for a browser
that accepts it, and with how long a browser may keep it.

Compressed: the brotli (FILE.br) or gzip (FILE.gz) copy that make web wrote
beside the file, by the request's Accept-Encoding, brotli first; a file
without one (or with one older than itself) is gzipped here, once.

Kept: index.html and sw.js are asked for again at every visit (no-cache:
they name the version); the files the offline copy lists in sw.js with
their SHA-256 a browser keeps for a year without asking, since the worker
fetches a new version's files past that cache and checks each one.

usage: serve_web.py DIR [PORT]   (make web-serve; PORT 8000 by default)
"""
import gzip
import http.server
import os
import re
import sys

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".mjs": "text/javascript; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".json": "application/json",
    ".webmanifest": "application/manifest+json",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".png": "image/png",
    ".svg": "image/svg+xml",
    ".ico": "image/x-icon",
    ".csv": "text/csv; charset=utf-8",
}
# Already compressed: sent as they are.
PACKED = {".png", ".ico"}
# Asked for again at every visit: they say which version the rest is.
SHORT = "no-cache"
# The offline copy's files (listed in sw.js with their SHA-256).
LONG = "public, max-age=31536000"


def accepted(header):
    """The encodings a request's Accept-Encoding allows (q > 0)."""
    allowed = set()
    for part in header.split(","):
        fields = [f.strip() for f in part.split(";")]
        name = fields[0].lower()
        q = 1.0
        for f in fields[1:]:
            if f.startswith("q="):
                try:
                    q = float(f[2:])
                except ValueError:
                    q = 0.0
        if name and q > 0:
            allowed.add(name)
    return allowed


def pinned(root):
    """The files sw.js lists with their SHA-256, but the pages' index."""
    try:
        with open(os.path.join(root, "sw.js"), encoding="utf-8") as f:
            names = set(re.findall(r"\{ name: '([^']+)', sha256: '[0-9a-f]{64}' \}", f.read()))
    except OSError:
        return set()
    names.discard("index.html")
    return names


class Handler(http.server.SimpleHTTPRequestHandler):
    # path -> (mtime, size, gzipped bytes): a file without a copy, compressed once.
    cache = {}
    pinned = set()
    vary = False  # this answer depends on Accept-Encoding

    def guess_type(self, path):
        return TYPES.get(os.path.splitext(path)[1].lower(), "application/octet-stream")

    def end_headers(self):
        # Every answer says how long it may be kept (a 304 and a 404 too).
        name = os.path.relpath(self.translate_path(self.path), self.directory).replace(os.sep, "/")
        if name == ".":
            name = "index.html"
        self.send_header("Cache-Control", LONG if name in self.pinned else SHORT)
        if self.vary:
            self.send_header("Vary", "Accept-Encoding")
        super().end_headers()

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        ext = os.path.splitext(path)[1].lower()
        if not os.path.isfile(path) or ext in PACKED:
            return super().send_head()
        self.vary = True
        allowed = accepted(self.headers.get("Accept-Encoding", ""))
        st = os.stat(path)
        body = encoding = None
        for enc, suffix in (("br", ".br"), ("gzip", ".gz")):
            copy = path + suffix
            if enc in allowed and os.path.isfile(copy) and os.stat(copy).st_mtime >= st.st_mtime:
                with open(copy, "rb") as f:
                    body, encoding = f.read(), enc
                break
        if body is None and "gzip" in allowed:
            hit = self.cache.get(path)
            if not hit or hit[:2] != (st.st_mtime, st.st_size):
                with open(path, "rb") as f:
                    hit = (st.st_mtime, st.st_size, gzip.compress(f.read(), 9))
                self.cache[path] = hit
            body, encoding = hit[2], "gzip"
        if body is None:
            return super().send_head()
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Encoding", encoding)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Last-Modified", self.date_time_string(int(st.st_mtime)))
        self.end_headers()
        if self.command == "HEAD":
            return None
        self.wfile.write(body)
        return None


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__, file=sys.stderr)
        return 2
    root = sys.argv[1]
    port = int(sys.argv[2]) if len(sys.argv) == 3 else 8000
    if not os.path.isfile(os.path.join(root, "index.html")):
        print(f"serve_web.py: no page in {root} (make web builds it)", file=sys.stderr)
        return 1
    Handler.pinned = pinned(root)

    def handler(*args, **kwargs):
        return Handler(*args, directory=root, **kwargs)

    with http.server.ThreadingHTTPServer(("127.0.0.1", port), handler) as server:
        print(f"Serving {root} at http://127.0.0.1:{port}/ (Ctrl+C ends)", flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass
    return 0


sys.exit(main())
