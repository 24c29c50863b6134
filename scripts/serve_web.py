#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Serves the page (build/web) as a school's static web server would: each
file with its type (application/wasm for the program) and compressed with
gzip for a browser that accepts it (Content-Encoding: gzip), or as it is.

usage: serve_web.py DIR [PORT]   (make web-serve; PORT 8000 by default)
"""
import gzip
import http.server
import os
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


class Handler(http.server.SimpleHTTPRequestHandler):
    # path -> (mtime, size, gzipped bytes): each file is compressed once.
    cache = {}

    def guess_type(self, path):
        return TYPES.get(os.path.splitext(path)[1].lower(), "application/octet-stream")

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        ext = os.path.splitext(path)[1].lower()
        accepts = "gzip" in self.headers.get("Accept-Encoding", "")
        if not os.path.isfile(path) or ext in PACKED or not accepts:
            return super().send_head()
        st = os.stat(path)
        hit = self.cache.get(path)
        if not hit or hit[:2] != (st.st_mtime, st.st_size):
            with open(path, "rb") as f:
                hit = (st.st_mtime, st.st_size, gzip.compress(f.read(), 9))
            self.cache[path] = hit
        body = hit[2]
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Vary", "Accept-Encoding")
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
