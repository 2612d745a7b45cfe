#!/usr/bin/env python3
"""A local stand-in for the usage-analytics service and the tracking configuration server.

Listens on 127.0.0.1 (a free port unless --port is given), prints "ready <port>", then one JSON line per request:
method, path, content type, the raw body and, for an upload body ("ip=1&data=<base64>"), the decoded events.

  /tracking.cfg    the file of that name in --folder (404 when missing)
  /status/<code>   answers <code> with the body "1" (also the path "/" answers 204)
  /hang...         reads the request and never answers (any path under /hang too)
  /reset...        reads the request and resets the connection
  /endless...      answers 200 with a body that never ends
  /chunked-endless answers 200 with chunks that never end
  /huge-length     answers 200 with a Content-Length of 200 MB and sends it
  /huge-chunk      answers 200 with one chunk that announces 2 GB and sends it
  /endless-header  answers a status line and then one header line that never ends
  /redirect?to=U   answers 302 (or ?code=C) with the Location U
The streaming answers print "sent <path> <bytes>" once the client stopped taking them.

Run by hand (Ctrl-C ends it):  python3 uret_standin.py --folder /tmp/uret --port 8765
"""

import argparse
import base64
import http.server
import json
import socket
import struct
import sys
import threading
import urllib.parse


def decode_upload(body):
    """The events of an upload body: strip "ip=1&data=", base64-decode, json.loads. Never form-decoded."""
    prefix = b"ip=1&data="
    if not body.startswith(prefix):
        return None
    try:
        return json.loads(base64.b64decode(body[len(prefix):], validate=True).decode("utf-8"))
    except (ValueError, UnicodeDecodeError):
        return None


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def record(self, body):
        line = json.dumps({
            "method": self.command,
            "path": self.path,
            "content_type": self.headers.get("Content-Type"),
            "body": body.decode("utf-8", "replace"),
            "events": decode_upload(body),
        })
        with self.server.output_lock:
            sys.stdout.write(line + "\n")
            sys.stdout.flush()

    def read_body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length > 0 else b""

    def answer(self, code, body=b""):
        self.send_response(code)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def handle_any(self):
        body = self.read_body()
        self.record(body)
        path = self.path.split("?", 1)[0]
        if path == "/tracking.cfg":
            try:
                with open(self.server.folder + "/tracking.cfg", "rb") as cfg:
                    self.answer(200, cfg.read())
            except OSError:
                self.answer(404)
        elif path.startswith("/status/"):
            code = int(path[len("/status/"):])
            self.answer(code, b"" if code in (204, 304) else b"1")
        elif path == "/":
            self.answer(204)
        elif path.startswith("/hang"):
            self.close_connection = True
            while not self.server.stopping.wait(1.0):
                pass
        elif path.startswith("/reset"):
            self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            self.connection.close()
            self.close_connection = True
        elif path == "/redirect":
            query = urllib.parse.parse_qs(self.path.split("?", 1)[1] if "?" in self.path else "")
            self.send_response(int(query.get("code", ["302"])[0]))
            self.send_header("Location", query.get("to", [""])[0])
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif path in ("/chunked-endless", "/huge-length", "/huge-chunk", "/endless-header"):
            self.stream(path)
        elif path.startswith("/endless"):
            self.send_response(200)
            self.send_header("Content-Type", "text/plain")
            self.send_header("Connection", "close")
            self.end_headers()
            self.close_connection = True
            chunk = b"Version=1\n" * 6553
            try:
                while not self.server.stopping.is_set():
                    self.wfile.write(chunk)
            except OSError:
                pass
        else:
            self.answer(404)

    def stream(self, path):
        """Sends an answer that is too large, counting the bytes the client took before it stopped."""
        self.close_connection = True
        block = b"Version=1\n" * 6553
        sent = 0
        try:
            if path == "/endless-header":
                self.wfile.write(b"HTTP/1.1 200 OK\r\nX-Endless: ")
                while not self.server.stopping.is_set():
                    self.wfile.write(block.replace(b"\n", b" "))
                    sent += len(block)
            else:
                self.send_response(200)
                self.send_header("Content-Type", "text/plain")
                if path == "/huge-length":
                    self.send_header("Content-Length", str(200 * 1024 * 1024))
                else:
                    self.send_header("Transfer-Encoding", "chunked")
                self.end_headers()
                if path == "/huge-chunk":
                    self.wfile.write(b"7fffffff\r\n")
                while not self.server.stopping.is_set() and sent < 200 * 1024 * 1024:
                    if path == "/chunked-endless":
                        self.wfile.write(b"%x\r\n" % len(block) + block + b"\r\n")
                    else:
                        self.wfile.write(block)
                    sent += len(block)
        except OSError:
            pass
        with self.server.output_lock:
            sys.stdout.write("sent %s %d\n" % (path, sent))
            sys.stdout.flush()

    do_GET = handle_any
    do_POST = handle_any

    def finish(self):
        try:
            super().finish()
        except OSError:
            pass


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        # A client that cancels its request closes the connection under the answer: not worth a traceback.
        if not isinstance(sys.exc_info()[1], (BrokenPipeError, ConnectionResetError)):
            super().handle_error(request, client_address)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--folder", default=".", help="folder holding tracking.cfg")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--stop-on-eof", action="store_true", help="end when standard input closes (for tests)")
    args = parser.parse_args()

    server = Server(("127.0.0.1", args.port), Handler)
    server.folder = args.folder
    server.output_lock = threading.Lock()
    server.stopping = threading.Event()
    sys.stdout.write("ready %d\n" % server.server_address[1])
    sys.stdout.flush()
    if args.stop_on_eof:
        threading.Thread(target=lambda: (sys.stdin.read(), server.stopping.set(), server.shutdown()),
                         daemon=True).start()
    try:
        server.serve_forever(poll_interval=0.1)
    except KeyboardInterrupt:
        pass
    finally:
        server.stopping.set()
        server.server_close()


if __name__ == "__main__":
    main()
