"""Starts the real host under the current X display and drives it through
WebKitWebDriver in attach mode (the test owns the host process, so it can read
its exit status). Every wait has a client-side time-out, and every process
started here is ended in close()."""

import base64
import json
import os
import socket
import struct
import subprocess
import tempfile
import time
import urllib.error
import urllib.request
import zlib

DRIVER = "/usr/bin/WebKitWebDriver"
REQUEST_TIMEOUT = 20


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for_port(port, deadline):
    while time.monotonic() < deadline:
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=0.2):
                return True
        except OSError:
            time.sleep(0.05)
    return False


class WebDriverError(Exception):
    pass


class Host:
    """One run of the host with a WebDriver session attached to it."""

    def __init__(self, binary, home, args=(), env=None):
        self.binary = binary
        self.home = home
        self.inspector_port = free_port()
        self.driver_port = free_port()
        environment = dict(os.environ)
        environment.update({
            "HOME": home,
            "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
            "XDG_CACHE_HOME": os.path.join(home, ".cache"),
            "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "WEBKIT_INSPECTOR_SERVER": "127.0.0.1:%d" % self.inspector_port,
            "LC_ALL": "C.UTF-8",
        })
        environment.update(env or {})
        self.stderr = tempfile.TemporaryFile()
        self.started = time.monotonic()
        self.started_wall = time.time()
        # A process group of its own, as a terminal gives a program it runs, so a
        # test can send the group what Ctrl+C sends.
        self.process = subprocess.Popen([binary, "--automation", *args], env=environment,
                                        stdout=subprocess.DEVNULL, stderr=self.stderr,
                                        start_new_session=True)
        self.driver = None
        self.session = None
        try:
            if not wait_for_port(self.inspector_port, time.monotonic() + 15):
                raise WebDriverError("host did not open its inspector port")
            self.driver = subprocess.Popen(
                [DRIVER, "--port=%d" % self.driver_port, "--target=127.0.0.1:%d" % self.inspector_port],
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            if not wait_for_port(self.driver_port, time.monotonic() + 10):
                raise WebDriverError("driver did not start")
            answer = self._call("POST", "/session", {"capabilities": {"alwaysMatch": {"browserName": "Kelvora"}}})
            self.session = answer["sessionId"]
        except BaseException:
            self.close()
            raise

    def _call(self, method, path, body=None, timeout=REQUEST_TIMEOUT):
        data = json.dumps(body).encode() if body is not None else None
        request = urllib.request.Request("http://127.0.0.1:%d%s" % (self.driver_port, path), data=data,
                                         method=method, headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=timeout) as response:
                return json.loads(response.read() or b"{}").get("value")
        except urllib.error.HTTPError as error:
            raise WebDriverError(error.read().decode("utf-8", "replace")) from None

    def call(self, method, path, body=None, timeout=REQUEST_TIMEOUT):
        return self._call(method, "/session/%s%s" % (self.session, path), body, timeout)

    def run(self, script, *args):
        return self.call("POST", "/execute/sync", {"script": script, "args": list(args)})

    def run_async(self, script, *args, timeout=REQUEST_TIMEOUT):
        """`script` ends by calling arguments[arguments.length - 1] with its value."""
        return self.call("POST", "/execute/async", {"script": script, "args": list(args)}, timeout=timeout)

    def invoke(self, command, payload_js="undefined", options_js="undefined"):
        """Calls the bridge from the page; returns {"ok": value} or {"error": text}."""
        return self.run_async(
            "const done = arguments[arguments.length - 1];"
            "window.__KELVORA_HOST__.invoke(%s, %s, %s).then(v => done({ok: v}), e => done({error: String(e)}));"
            % (json.dumps(command), payload_js, options_js))

    def wait_until(self, script, timeout=10.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            value = self.run(script)
            if value:
                return value
            time.sleep(0.05)
        raise WebDriverError("timed out waiting for: " + script)

    def screenshot(self):
        """The page as (width, height, channels, rows of RGB bytes), read from the
        X server: what the window really shows. (WebKit's own snapshot command
        can wait for ever for a frame when compositing is off, as it is on a
        software renderer such as Xvfb's.)"""
        # The first screenshot after a change can be a frame old.
        self.run_async("const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done(1)));")
        window = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.process.pid)],
                                capture_output=True, text=True, timeout=10).stdout.split()[0]
        geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window],
                                  capture_output=True, text=True, timeout=10).stdout
        size = dict(line.split("=", 1) for line in geometry.split())
        width, height = int(size["WIDTH"]), int(size["HEIGHT"])
        # The window shows the page's frame a moment after the page drew it: wait
        # until it shows more than the bare window's one colour, then take the
        # next picture (a screen may animate, so "unchanged" is no criterion).
        def capture():
            return subprocess.run(["import", "-window", window, "-depth", "8", "rgb:-"], capture_output=True,
                                  check=True, timeout=20).stdout
        raw, deadline = capture(), time.monotonic() + 10
        while raw.count(raw[:3]) * 3 == len(raw) and time.monotonic() < deadline:
            time.sleep(0.05)
            raw = capture()
        time.sleep(0.05)
        raw = capture()
        stride = width * 3
        return width, height, 3, [raw[y * stride:(y + 1) * stride] for y in range(height)]

    def wait_for_exit(self, timeout=10.0):
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None

    def stderr_text(self):
        self.stderr.seek(0)
        return self.stderr.read().decode("utf-8", "replace")

    def close(self):
        for process in (self.driver, self.process):
            if process and process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        self.stderr.close()


def answer_dialog(key, timeout=10.0):
    """Presses `key` in the host's dialog once it is shown; False when none
    appeared. Windows that are mapped and are not the main window are the
    dialog; a window of an earlier dialog may still be going away, so focus is
    retried."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--classname", "kelvora"],
                             capture_output=True, text=True, timeout=10).stdout.split()
        for window in ids:
            name = subprocess.run(["xdotool", "getwindowname", window], capture_output=True, text=True,
                                  timeout=10).stdout.strip()
            if name == "Kelvora":
                continue
            time.sleep(0.3)
            focused = subprocess.run(["xdotool", "windowfocus", "--sync", window], capture_output=True, timeout=10)
            if focused.returncode == 0:
                subprocess.run(["xdotool", "key", "--clearmodifiers", key], check=True, timeout=10)
                return True
        time.sleep(0.1)
    return False


def decode_png(data):
    """Enough of PNG for WebKit's screenshots: 8-bit RGB or RGBA, not interlaced."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    offset, idat, width, height, channels = 8, b"", 0, 0, 0
    while offset < len(data):
        length, kind = struct.unpack(">I4s", data[offset:offset + 8])
        chunk = data[offset + 8:offset + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", chunk[:10])
            assert depth == 8 and colour in (2, 6)
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += chunk
        offset += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for x in range(stride):
            left = line[x - channels] if x >= channels else 0
            up = previous[x]
            up_left = previous[x - channels] if x >= channels else 0
            if kind == 1:
                line[x] = (line[x] + left) & 0xFF
            elif kind == 2:
                line[x] = (line[x] + up) & 0xFF
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - up_left
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - up_left)
                line[x] = (line[x] + (left if pa <= pb and pa <= pc else up if pb <= pc else up_left)) & 0xFF
        rows.append(bytes(line))
        previous = line
    return width, height, channels, rows
