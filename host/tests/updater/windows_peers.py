#!/usr/bin/python3
"""The updater tests' peers for the Windows test runner under Wine.

A Windows program under Wine cannot start a Linux program and read its output,
so this runs the real peers on the build machine's side on request: the
minisign tool, and the HTTPS test site (site_server.py). It listens on a free
port of 127.0.0.1, prints "PEERS <port> <token>" and answers one JSON line per
connection. Only requests carrying the token are served, and only those two
programs are run. Windows paths in the arguments (C:\\..., Z:\\...) are turned
into the build machine's paths through the Wine prefix's drive links.
"""

import argparse
import base64
import json
import pathlib
import re
import secrets
import signal
import socketserver
import subprocess
import sys
import threading

HERE = pathlib.Path(__file__).resolve().parent
WINDOWS_PATH = re.compile(r"^([A-Za-z]):[\\/]")


class Peers:
    def __init__(self, prefix: pathlib.Path) -> None:
        self.prefix = prefix
        self.token = secrets.token_hex(16)
        self.sites: dict[int, subprocess.Popen] = {}
        self.lock = threading.Lock()

    def unix_path(self, argument: str) -> str:
        match = WINDOWS_PATH.match(argument)
        if not match:
            return argument
        drive = (self.prefix / "dosdevices" / (match.group(1).lower() + ":")).resolve()
        rest = argument[3:].replace("\\", "/")
        return str(drive / rest)

    def run(self, argv: list[str]) -> dict:
        if not argv or argv[0] != "minisign":
            return {"error": "only minisign is run here"}
        done = subprocess.run([self.unix_path(a) for a in argv], stdout=subprocess.PIPE, stdin=subprocess.DEVNULL,
                              timeout=60, check=False)
        return {"status": done.returncode, "stdout": base64.b64encode(done.stdout).decode()}

    def start_site(self, root: str, tls_dir: str) -> dict:
        site = subprocess.Popen([sys.executable, str(HERE / "site_server.py"), "--root", self.unix_path(root),
                                 "--tls-dir", self.unix_path(tls_dir)], stdout=subprocess.PIPE, text=True)
        line = site.stdout.readline() if site.stdout else ""
        if not line.startswith("PORT "):
            site.kill()
            return {"error": "the test site did not start"}
        with self.lock:
            self.sites[site.pid] = site
        return {"site": site.pid, "port": int(line.split()[1])}

    def stop_site(self, number: int) -> dict:
        with self.lock:
            site = self.sites.pop(number, None)
        if site:
            site.terminate()
            site.wait(timeout=10)
        return {}

    def stop_all(self) -> None:
        with self.lock:
            sites, self.sites = list(self.sites.values()), {}
        for site in sites:
            site.terminate()
            site.wait(timeout=10)

    def answer(self, request: dict) -> dict:
        if not secrets.compare_digest(str(request.get("token", "")), self.token):
            return {"error": "wrong token"}
        if "run" in request:
            return self.run([str(a) for a in request["run"]])
        if "site" in request:
            return self.start_site(str(request["site"]["root"]), str(request["site"]["tls_dir"]))
        if "stop" in request:
            return self.stop_site(int(request["stop"]))
        return {"error": "unknown request"}


def main() -> None:
    parser = argparse.ArgumentParser()
    parser.add_argument("--wine-prefix", required=True)
    args = parser.parse_args()
    peers = Peers(pathlib.Path(args.wine_prefix))

    class Handler(socketserver.StreamRequestHandler):
        def handle(self) -> None:
            try:
                request = json.loads(self.rfile.readline())
                reply = peers.answer(request) if isinstance(request, dict) else {"error": "not an object"}
            except (ValueError, KeyError, TypeError, OSError, subprocess.SubprocessError) as error:
                reply = {"error": str(error)}
            self.wfile.write((json.dumps(reply) + "\n").encode())

    server = socketserver.ThreadingTCPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    signal.signal(signal.SIGTERM, lambda *_: threading.Thread(target=server.shutdown).start())
    print(f"PEERS {server.server_address[1]} {peers.token}", flush=True)
    try:
        server.serve_forever()
    finally:
        peers.stop_all()


if __name__ == "__main__":
    sys.exit(main())
