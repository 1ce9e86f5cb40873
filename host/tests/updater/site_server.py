#!/usr/bin/python3
"""A small HTTPS public site for the updater's tests.

Serves files from --root and a few misbehaving addresses under /special/.
Makes its own certificate authority and a certificate for 127.0.0.1 and
localhost in --tls-dir (ca.pem is what clients trust), listens on a free
port of 127.0.0.1 and prints "PORT <n>" once it accepts connections.
"""

import argparse
import http.server
import os
import pathlib
import ssl
import subprocess
import sys
import urllib.parse


def make_certificates(tls_dir: pathlib.Path) -> None:
    tls_dir.mkdir(parents=True, exist_ok=True)
    if (tls_dir / "cert.pem").exists():
        return

    def openssl(*args: str) -> None:
        subprocess.run(["openssl", *args], check=True, capture_output=True)

    openssl("req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-days", "2",
            "-subj", "/CN=Kelvora test CA", "-keyout", str(tls_dir / "ca.key"), "-out", str(tls_dir / "ca.pem"),
            "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign")
    openssl("req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-subj", "/CN=127.0.0.1",
            "-keyout", str(tls_dir / "key.pem"), "-out", str(tls_dir / "cert.csr"))
    (tls_dir / "ext.cnf").write_text("subjectAltName=IP:127.0.0.1,DNS:localhost\n"
                                     "extendedKeyUsage=serverAuth\n")
    openssl("x509", "-req", "-in", str(tls_dir / "cert.csr"), "-CA", str(tls_dir / "ca.pem"), "-CAkey",
            str(tls_dir / "ca.key"), "-CAcreateserial", "-days", "2", "-extfile", str(tls_dir / "ext.cnf"),
            "-out", str(tls_dir / "cert.pem"))


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    root = pathlib.Path(".")

    def log_message(self, format: str, *args) -> None:  # noqa: A002 - the base class names it so
        pass

    def send_plain(self, status: int, body: bytes = b"", headers: dict | None = None) -> None:
        self.send_response(status)
        for name, value in (headers or {}).items():
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self) -> None:  # noqa: N802 - the base class names it so
        url = urllib.parse.urlsplit(self.path)
        path = url.path
        try:
            if path == "/special/redirect-loop":
                self.send_plain(302, headers={"Location": "/special/redirect-loop"})
            elif path == "/special/redirect-to":
                target = urllib.parse.parse_qs(url.query)["to"][0]
                self.send_plain(302, headers={"Location": target})
            elif path.startswith("/special/status/"):
                self.send_plain(int(path.rsplit("/", 1)[1]), b"{}")
            elif path == "/special/huge":
                self.send_huge(declared=False)
            elif path == "/special/huge-declared":
                self.send_huge(declared=True)
            elif path.startswith("/special/half/"):
                self.send_half(path[len("/special/half/"):])
            else:
                self.send_file(path)
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            self.close_connection = True

    def file_for(self, path: str) -> pathlib.Path | None:
        candidate = (self.root / urllib.parse.unquote(path).lstrip("/")).resolve()
        if self.root not in candidate.parents or not candidate.is_file():
            return None
        return candidate

    def send_file(self, path: str) -> None:
        file = self.file_for(path)
        if file is None:
            self.send_plain(404, b"not found")
            return
        self.send_plain(200, file.read_bytes(), {"Content-Type": "application/octet-stream"})

    def send_half(self, path: str) -> None:
        file = self.file_for(path)
        if file is None:
            self.send_plain(404, b"not found")
            return
        body = file.read_bytes()
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body[: len(body) // 2])
        self.wfile.flush()
        self.close_connection = True

    def send_huge(self, declared: bool) -> None:
        """About 100 MB of one JSON document, written until the client hangs up."""
        total = 100 * 1024 * 1024
        block = b'"' + b"x" * (64 * 1024 - 2) + b'",'
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        if declared:
            self.send_header("Content-Length", str(total))
        else:
            self.send_header("Transfer-Encoding", "chunked")
        self.end_headers()
        sent = 0
        while sent < total:
            if declared:
                self.wfile.write(block)
            else:
                self.wfile.write(b"%x\r\n%s\r\n" % (len(block), block))
            sent += len(block)
        if not declared:
            self.wfile.write(b"0\r\n\r\n")


def main() -> None:
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--tls-dir", required=True)
    parser.add_argument("--port", type=int, default=0)
    args = parser.parse_args()

    tls_dir = pathlib.Path(args.tls_dir)
    make_certificates(tls_dir)
    Handler.root = pathlib.Path(args.root).resolve()

    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), Handler)
    server.daemon_threads = True
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(tls_dir / "cert.pem", tls_dir / "key.pem")
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print(f"PORT {server.server_address[1]}", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    sys.exit(main())
