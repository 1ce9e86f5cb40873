"""What a user sees while the panel starts: the host, a bare WebKitGTK window
showing the same files (the limit of this webview) and Chromium in app mode on
the same files from a local static server (the peer), run in turn with fresh
profiles. The screen itself is recorded from before each program starts; the
figures are the first frame with content, the first frame after which the screen
stays within 0.5 % of its final frame (the start page has settled into the
sign-in form), and the memory of the whole process tree once settled: PSS and
the private part alone (USS), which other programs' sharing does not move.

Then the same for a user who signs in and opens the registrations list against
the local services (host and peer; the bare window has no certificate set-up):
the keyboard fills in the form as a user would (Tab, e-mail, Tab, password,
Enter), closes the first-run tour with Escape once the dashboard has settled,
and opens the list through the search (Ctrl+K, "vurular", Tab, Enter). Figures:
sign-in to the dashboard as it settles on the screen, choosing the list to
the first frame within 1 % of its final one (shown) and to the first frame
after which it stays within 0.5 % (settled), and PSS once the list has settled. That part needs a
build whose panel talks to services on 127.0.0.1 (the localhost and test modes).

Between the two, the bare window starts a few more times with marks the page
logs (host/bench/start_marks.js): when the document starts, the entry has run,
the application root replaces the start screen and the form's first field
exists, beside the first content and the settled form on the screen. They show
how the start's time divides between the engine's start, the panel's
JavaScript and drawing, the same in the host.

Run under Xvfb with a 1280x800 screen:
  python3 start_on_screen.py BUILD_DIR PANEL_DIST SERVICES_BINARY [runs] [seconds]"""

import base64
import fcntl
import functools
import http.server
import json
import os
import re
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import threading
import time

SETTLED_SHARE = 0.005
CONTENT_SHARE = 0.01
LEVELS = 10
HEADER = 16


def share_differing(a, b):
    if a == b:
        return 0.0
    return sum(1 for x, y in zip(a, b) if abs(x - y) > LEVELS) / len(a)


def read_frames(path):
    """Every complete frame of a recording, finished or still being written."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"KSW1":
        raise RuntimeError("not a screen recording")
    width, height = struct.unpack_from("II", data, 8)
    return list(frames_in(data, HEADER, width * height))


def frames_in(data, offset, size):
    while offset + 8 + size <= len(data):
        (at,) = struct.unpack_from("d", data, offset)
        yield at, data[offset + 8:offset + 8 + size]
        offset += 8 + size


def screen_figures(frames, started):
    """(first content, settled) in seconds after the start, or None."""
    if len(frames) < 2:
        return None, None
    blank, final = frames[0][1], frames[-1][1]
    first = next((at - started for at, frame in frames if share_differing(frame, blank) > CONTENT_SHARE), None)
    return first, settled_after(frames, started)


def settled_after(frames, started):
    """Seconds from `started` to the first frame after which the screen stays
    within SETTLED_SHARE of the last frame."""
    final, settled = frames[-1][1], None
    for at, frame in reversed(frames):
        if at < started or share_differing(frame, final) > SETTLED_SHARE:
            break
        settled = at - started
    return settled


class Screen:
    """The screen recorder, followed while it records."""

    def __init__(self, watcher, path, seconds):
        self.path = path
        self.frames = []
        self._offset = HEADER
        self._size = None
        self._process = subprocess.Popen([watcher, path, str(seconds)], stdout=subprocess.PIPE)
        self._process.stdout.readline()
        # Stability of the newest frames: the first frame of the run of frames
        # that stay within SETTLED_SHARE of it.
        self._anchor = None

    def poll(self):
        with open(self.path, "rb") as f:
            if self._size is None:
                header = f.read(HEADER)
                if len(header) < HEADER:
                    return
                width, height = struct.unpack_from("II", header, 8)
                self._size = width * height
            f.seek(self._offset)
            data = f.read()
        for at, frame in frames_in(data, 0, self._size):
            self._offset += 8 + self._size
            self.frames.append((at, frame))
            if self._anchor is None or share_differing(frame, self._anchor[1]) > SETTLED_SHARE:
                self._anchor = (at, frame)

    def stop(self):
        self._process.send_signal(signal.SIGTERM)
        self._process.wait()
        self.poll()

    def latest(self):
        self.poll()
        return self.frames[-1] if self.frames else (time.monotonic(), b"")

    def wait_for(self, test, timeout):
        """Polls until test(newest frame, seconds it has been stable) holds."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            self.poll()
            if self.frames and test(self.frames[-1][1], self.frames[-1][0] - self._anchor[0]):
                return True
            time.sleep(0.04)
        return False

    def settle(self, away_from, quiet, timeout=30):
        """Waits until the screen differs from `away_from` and has been still for `quiet` seconds."""
        return self.wait_for(lambda frame, still: still >= quiet and
                             share_differing(frame, away_from) > CONTENT_SHARE, timeout)


def memory_mib(root):
    """(PSS, private) of the process tree under `root`. PSS shares each library
    page among every process on the machine mapping it, so it falls as other
    browsers run; the private part (USS) does not depend on them."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as stat:
                parent = int(stat.read().rsplit(")", 1)[1].split()[1])
            children.setdefault(parent, []).append(int(entry))
        except OSError:
            pass
    pss, private, queue = 0, 0, [root]
    while queue:
        pid = queue.pop()
        queue.extend(children.get(pid, []))
        try:
            with open("/proc/%d/smaps_rollup" % pid) as rollup:
                for line in rollup:
                    if line.startswith("Pss:"):
                        pss += int(line.split()[1])
                    elif line.startswith(("Private_Clean:", "Private_Dirty:")):
                        private += int(line.split()[1])
        except OSError:
            pass
    return pss / 1024, private / 1024


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def static_server(folder):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(QuietHandler, directory=folder))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def fresh_environment(home):
    environment = dict(os.environ)
    environment.update({"HOME": home, "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
                        "XDG_CACHE_HOME": os.path.join(home, ".cache"),
                        "XDG_CONFIG_HOME": os.path.join(home, ".config"), "LC_ALL": "C.UTF-8"})
    return environment


class Program:
    def __init__(self, command, home, errors=None):
        """errors: a file for the program's standard error (WebKit writes console lines there)."""
        self._output = open(errors, "w") if errors else subprocess.DEVNULL
        self.process = subprocess.Popen(command, env=fresh_environment(home), stdout=subprocess.DEVNULL,
                                        stderr=self._output, start_new_session=True)

    def stop(self):
        os.killpg(self.process.pid, signal.SIGTERM)
        try:
            self.process.wait(5)
        except subprocess.TimeoutExpired:
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait()
        if self._output is not subprocess.DEVNULL:
            self._output.close()


def keep_frame(name, frame, width_height):
    keep = os.environ.get("KELVORA_BENCH_FRAMES")
    if keep and frame:
        os.makedirs(keep, exist_ok=True)
        with open(os.path.join(keep, name + ".pgm"), "wb") as out:
            out.write(b"P5 %d %d 255\n" % width_height + frame)


def recording_size(path):
    with open(path, "rb") as f:
        return struct.unpack_from("II", f.read(HEADER), 8)


def start_run(watcher, name, command, seconds):
    home = tempfile.mkdtemp(prefix="kelvora-start-")
    recording = os.path.join(home, "screen.bin")
    screen = Screen(watcher, recording, seconds + 5)
    time.sleep(0.05)
    started = time.monotonic()
    program = Program(command(home), home)
    time.sleep(seconds)
    memory = memory_mib(program.process.pid)
    screen.stop()
    program.stop()
    first, settled = screen_figures(screen.frames, started)
    keep_frame(name + "-start", screen.frames[-1][1], recording_size(recording))
    final = screen.frames[-1][1]
    shutil.rmtree(home, ignore_errors=True)
    return (first, settled, *memory), final


MARKS = ("document", "start-screen", "entry-run", "root-drawn", "form-field")


def marked_run(watcher, build, dist, seconds):
    """The bare window's start with the page's marks: seconds after the start
    of the first content, of each mark and of the settled form."""
    home = tempfile.mkdtemp(prefix="kelvora-marks-")
    recording, output = os.path.join(home, "screen.bin"), os.path.join(home, "console.txt")
    screen = Screen(watcher, recording, seconds + 5)
    time.sleep(0.05)
    started, wall = time.monotonic(), time.time() * 1000
    command = [os.path.join(build, "host", "bench", "kelvora-bare-webview"), dist,
               os.path.join(os.path.dirname(os.path.abspath(__file__)), "start_marks.js")]
    program = Program(command, home, output)
    time.sleep(seconds)
    screen.stop()
    program.stop()
    first, settled = screen_figures(screen.frames, started)
    marks = {}
    with open(output, encoding="utf-8", errors="replace") as f:
        for match in re.finditer(r"KELVORA-MARK (\S+) ([\d.]+)", f.read()):
            marks.setdefault(match.group(1), (float(match.group(2)) - wall) / 1000)
    shutil.rmtree(home, ignore_errors=True)
    return [first] + [marks.get(name) for name in MARKS] + [settled]


def xdotool(*steps):
    subprocess.run(["xdotool", *steps], check=True, timeout=30)


def signed_in_run(watcher, name, command, account, form):
    """Starts, signs in and opens the registrations list; None when a step
    never showed on the screen."""
    home = tempfile.mkdtemp(prefix="kelvora-list-")
    recording = os.path.join(home, "screen.bin")
    screen = Screen(watcher, recording, 90)
    program = Program(command(home), home)
    try:
        # The form as this contender showed it when it started without signing in.
        if not screen.wait_for(lambda frame, still: share_differing(frame, form) < CONTENT_SHARE, 30):
            return None
        xdotool("mousemove", "640", "400")
        xdotool("key", "Tab")
        xdotool("type", "--delay", "5", account["email"])
        xdotool("key", "Tab")
        xdotool("type", "--delay", "5", account["password"])
        form_frame = screen.latest()[1]
        xdotool("key", "Return")
        submitted = time.monotonic()
        # The first-run tour comes a moment after the frame: let it come, then close it.
        if not screen.settle(form_frame, 2.5):
            return None
        xdotool("key", "Escape")
        tour_frame = screen.latest()[1]
        screen.settle(tour_frame, 0.5, 5)
        dashboard_at, dashboard = screen.latest()
        xdotool("key", "ctrl+k")
        if not screen.settle(dashboard, 0.4, 10):
            return None
        search = screen.latest()[1]
        xdotool("type", "--delay", "5", "vurular")
        if not screen.settle(search, 0.6, 10):
            return None
        hits = screen.latest()[1]
        xdotool("key", "Tab", "Return")
        chosen = time.monotonic()
        if not screen.settle(hits, 1.5, 30):
            return None
        memory = memory_mib(program.process.pid)
        screen.stop()
        frames = screen.frames
        signed_in = next((at - submitted for at, frame in frames
                          if submitted <= at <= dashboard_at and share_differing(frame, dashboard) <= SETTLED_SHARE),
                         None)
        final = frames[-1][1]
        shown = next((at - chosen for at, frame in frames
                      if at >= chosen and share_differing(frame, final) <= CONTENT_SHARE), None)
        settled = settled_after(frames, chosen)
        size = recording_size(recording)
        keep_frame(name + "-dashboard", dashboard, size)
        keep_frame(name + "-list", frames[-1][1], size)
        return (signed_in, shown, settled, *memory)
    finally:
        screen.stop()
        program.stop()
        shutil.rmtree(home, ignore_errors=True)


def median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else float("nan")


def print_table(title, columns, figures, pairs):
    print(title)
    print("%-12s" % "" + "".join("%18s" % column for column in columns))
    medians = {}
    for name, values in figures.items():
        medians[name] = [median(column) for column in values]
        cells = ["%15.0f ms" % (value * 1000) for value in medians[name][:-2]] + \
            ["%18.1f" % value for value in medians[name][-2:]]
        print("%-12s" % name + "".join(cells))
    for one, other in pairs:
        print("%-12s" % ("%s/%s" % (one, other)) +
              "".join("%17.2fx" % (a / b) for a, b in zip(medians[one], medians[other])))


def baked_services(dist):
    """The ports of the services the built panel talks to, when they are on this machine."""
    for name in sorted(os.listdir(os.path.join(dist, "assets"))):
        if not name.endswith(".js"):
            continue
        with open(os.path.join(dist, "assets", name), encoding="utf-8", errors="replace") as f:
            text = f.read()
        found = {key: re.search(r"\b%s:`https://127\.0\.0\.1:(\d+)" % key, text)
                 for key in ("API_URL", "OMR_API_URL", "PUBLIC_SITE_URL")}
        if all(found.values()):
            return {key: int(match.group(1)) for key, match in found.items()}
    return None


def start_services(binary, data, ports, origin):
    process = subprocess.Popen([binary, "--reset", "--data", data, "--api-port", str(ports["API_URL"]),
                                "--omr-port", str(ports["OMR_API_URL"]), "--site-port", str(ports["PUBLIC_SITE_URL"]),
                                "--cors-origin", origin], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    for line in process.stdout:
        if line.strip() == "ready":
            return process
    raise RuntimeError("the local services did not start")


def spki_hash(certificate):
    key = subprocess.run(["openssl", "x509", "-in", certificate, "-pubkey", "-noout"], capture_output=True,
                         check=True).stdout
    der = subprocess.run(["openssl", "pkey", "-pubin", "-outform", "der"], input=key, capture_output=True,
                         check=True).stdout
    digest = subprocess.run(["openssl", "dgst", "-sha256", "-binary"], input=der, capture_output=True,
                            check=True).stdout
    return base64.b64encode(digest).decode()


def chromium_command(url, extra):
    chromium = shutil.which("chromium") or "/usr/bin/chromium"
    root = ["--no-sandbox"] if os.geteuid() == 0 else []

    def command(home):
        # No offer to save the password after signing in: it would cover part of the page.
        profile = os.path.join(home, "chromium", "Default")
        os.makedirs(profile)
        with open(os.path.join(profile, "Preferences"), "w") as f:
            json.dump({"credentials_enable_service": False, "profile": {"password_manager_enabled": False}}, f)
        return [chromium, "--app=" + url, "--window-size=1280,800", "--window-position=0,0",
                "--user-data-dir=" + os.path.join(home, "chromium"), "--no-first-run",
                "--no-default-browser-check", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--password-store=basic", *root, *extra]
    return command


def main():
    build, dist, services = sys.argv[1], sys.argv[2], sys.argv[3]
    runs = int(sys.argv[4]) if len(sys.argv) > 4 else 10
    seconds = float(sys.argv[5]) if len(sys.argv) > 5 else 6.0
    watcher = os.path.join(build, "host", "bench", "kelvora-screen-watch")
    host = os.path.join(build, "host", "kelvora")
    server = static_server(dist)
    peer_url = "http://127.0.0.1:%d/" % server.server_address[1]
    contenders = {
        "host": lambda home: [host],
        "limit": lambda home: [os.path.join(build, "host", "bench", "kelvora-bare-webview"), dist],
        "peer": chromium_command(peer_url, []),
    }
    # KELVORA_BENCH_HOSTS names other builds of the host ("before=PATH,other=PATH"),
    # run in the same rounds, so that a change is measured under the same machine load.
    others = dict(item.split("=", 1) for item in os.environ.get("KELVORA_BENCH_HOSTS", "").split(",") if item)
    for name, path in others.items():
        contenders[name] = functools.partial(lambda path, home: [path], path)
    figures = {name: ([], [], [], []) for name in contenders}
    forms = {name: [] for name in contenders}
    for _ in range(runs):
        for name, command in contenders.items():
            values, final = start_run(watcher, name, command, seconds)
            for column, value in zip(figures[name], values):
                column.append(value)
            forms[name].append(final)
    print_table("Start to the sign-in form", ["first content", "settled (form)", "PSS MiB", "private MiB"],
                figures, [("host", "limit"), ("host", "peer")] + [("host", name) for name in others])

    marked = [marked_run(watcher, build, dist, seconds) for _ in range(max(3, runs // 2))]
    columns = ["first content", *MARKS, "form settled"]
    print("\nWhere the bare window's start goes (ms after the start, medians of %d runs)" % len(marked))
    print("".join("%14s" % column for column in columns))
    print("".join("%11.0f ms" % (median(values) * 1000) for values in zip(*marked)))

    ports = baked_services(dist)
    if not ports:
        print("\nSigned in: skipped, the panel was not built against services on 127.0.0.1")
        server.shutdown()
        return
    data = tempfile.mkdtemp(prefix="kelvora-bench-services-")
    lock = None
    if ports["API_URL"] == 18443:
        # The browser tests' fixed ports: wait for them as the tests do.
        lock = open("/tmp/kelvora-e2e.lock", "w")
        fcntl.flock(lock, fcntl.LOCK_EX)
    origin = "http://127.0.0.1:%d" % server.server_address[1]
    process = start_services(services, data, ports, origin)
    try:
        ca = os.path.join(data, "tls", "ca.pem")
        with open(os.path.join(data, "seed-accounts.json")) as f:
            account = json.load(f)[0]
        signed = {
            "host": lambda home: [host, "--local-ca", ca],
            "peer": chromium_command(peer_url, ["--ignore-certificate-errors-spki-list=" +
                                                spki_hash(os.path.join(data, "tls", "cert.pem"))]),
        }
        for name, path in others.items():
            signed[name] = functools.partial(lambda path, home: [path, "--local-ca", ca], path)
        listed = {name: ([], [], [], [], []) for name in signed}
        failed = {name: 0 for name in signed}
        for run in range(runs):
            for name, command in signed.items():
                # The form each contender settled on in the same round of the first part.
                values = signed_in_run(watcher, name, command, account, forms[name][run])
                if values is None:
                    failed[name] += 1
                    continue
                for column, value in zip(listed[name], values):
                    column.append(value)
        print()
        print_table("Signed in: the registrations list",
                    ["to dashboard", "list shown", "list settled", "PSS MiB", "private MiB"], listed,
                    [("host", "peer")] + [("host", name) for name in others])
        if any(failed.values()):
            print("runs where a step never showed: " + ", ".join("%s %d" % item for item in failed.items()))
    finally:
        process.terminate()
        process.wait()
        shutil.rmtree(data, ignore_errors=True)
        if lock:
            lock.close()
        server.shutdown()


if __name__ == "__main__":
    main()
