#!/usr/bin/env python3
"""Serves the web build on this machine only:

    serve.py DIR [--port PORT]      (PORT 0: any free port)

Prints "serving DIR at http://127.0.0.1:PORT/" once it listens. Sends the right types (the game's
code as application/wasm, which streaming compilation needs), the .br or .gz copy beside a file to a
browser that takes it, and asks browsers to check each file again before using a stored copy
(no-cache with an ETag), so a new build shows on the next load; the service worker's cache is
separate from that and stays as the game left it.
"""

import argparse
import email.utils
import http.server
import os
import pathlib
import sys
import urllib.parse

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".json": "application/json",
    ".webmanifest": "application/manifest+json",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".ttf": "font/ttf",
    ".otf": "font/otf",
    ".png": "image/png",
    ".txt": "text/plain; charset=utf-8",
    ".ico": "image/x-icon",
}


class Handler(http.server.BaseHTTPRequestHandler):
    root: pathlib.Path = pathlib.Path(".")
    quiet = True
    protocol_version = "HTTP/1.1"
    # Headers and body go out in two writes; without this the second waits for the browser's delayed
    # acknowledgement of the first (some 40 ms a file).
    disable_nagle_algorithm = True

    def log_message(self, format, *args):  # noqa: A002 (the base class's name)
        if not self.quiet:
            super().log_message(format, *args)

    def do_HEAD(self):
        self.serve(body=False)

    def do_GET(self):
        self.serve(body=True)

    def resolve(self):
        path = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path)
        if path.endswith("/"):
            path += "index.html"
        candidate = (self.root / path.lstrip("/")).resolve()
        if self.root != candidate and self.root not in candidate.parents:
            return None
        return candidate if candidate.is_file() else None

    def serve(self, body: bool):
        file = self.resolve()
        if file is None or file.suffix in (".gz", ".br"):
            self.send_error(404, "Not found")
            return
        accepted = self.headers.get("Accept-Encoding", "")
        encoding, sent = None, file
        for name, suffix in (("br", ".br"), ("gzip", ".gz")):
            packed = file.with_name(file.name + suffix)
            if name in accepted and packed.is_file():
                encoding, sent = name, packed
                break
        stat = sent.stat()
        tag = f'"{stat.st_mtime_ns:x}-{stat.st_size:x}-{encoding or "id"}"'
        if self.headers.get("If-None-Match") == tag:
            self.send_response(304)
            self.send_header("ETag", tag)
            self.send_header("Cache-Control", "no-cache")
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        self.send_response(200)
        self.send_header("Content-Type", TYPES.get(file.suffix, "application/octet-stream"))
        self.send_header("Content-Length", str(stat.st_size))
        if encoding:
            self.send_header("Content-Encoding", encoding)
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Cache-Control", "no-cache")
        self.send_header("ETag", tag)
        self.send_header("Last-Modified", email.utils.formatdate(stat.st_mtime, usegmt=True))
        self.send_header("X-Content-Type-Options", "nosniff")
        self.end_headers()
        if body:
            with open(sent, "rb") as f:
                try:
                    self.wfile.write(f.read())
                except (BrokenPipeError, ConnectionResetError):
                    pass


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        # A browser that closes a connection it no longer needs is no fault.
        if isinstance(sys.exc_info()[1], (ConnectionResetError, BrokenPipeError)):
            return
        super().handle_error(request, client_address)


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("root", type=pathlib.Path)
    parser.add_argument("--port", type=int, default=8080)
    parser.add_argument("--log", action="store_true", help="print each request")
    a = parser.parse_args()
    root = a.root.resolve()
    if not (root / "index.html").is_file():
        print(f"web serve: {root} has no index.html: run ./scripts/web.sh first", file=sys.stderr)
        return 1
    Handler.root = root
    Handler.quiet = not a.log
    try:
        server = Server(("127.0.0.1", a.port), Handler)
    except OSError as e:
        print(f"web serve: cannot listen on 127.0.0.1:{a.port}: {e}", file=sys.stderr)
        return 1
    print(f"serving {os.path.relpath(root)} at http://127.0.0.1:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
