"""What a user sees while the panel starts: the host, a bare WebKitGTK window
showing the same files (the limit of this webview) and Chromium in app mode on
the same files from a local static server (the peer), run in turn with fresh
profiles. The screen itself is recorded from before each program starts; the
figures are the first frame with content, the first frame after which the screen
stays within 0.5 % of its final frame (the start page has settled into the
sign-in form), and the memory (PSS) of the whole process tree once settled.
Run under Xvfb with a 1280x800 screen:
  python3 start_on_screen.py BUILD_DIR PANEL_DIST [runs] [seconds]"""

import functools
import http.server
import os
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


def read_frames(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"KSW1":
        raise RuntimeError("not a screen recording")
    count, width, height = struct.unpack_from("III", data, 4)
    size, offset, frames = width * height, 16, []
    for _ in range(count):
        (at,) = struct.unpack_from("d", data, offset)
        frames.append((at, data[offset + 8:offset + 8 + size]))
        offset += 8 + size
    return frames


def share_differing(a, b):
    return sum(1 for x, y in zip(a, b) if abs(x - y) > LEVELS) / len(a)


def screen_figures(frames, started):
    """(first content, settled) in seconds after the start, or None."""
    if len(frames) < 2:
        return None, None
    blank, final = frames[0][1], frames[-1][1]
    first = next((at - started for at, frame in frames if share_differing(frame, blank) > CONTENT_SHARE), None)
    settled = None
    for at, frame in reversed(frames):
        if share_differing(frame, final) > SETTLED_SHARE:
            break
        settled = at - started
    return first, settled


def pss_mib(root):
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
    total, queue = 0, [root]
    while queue:
        pid = queue.pop()
        queue.extend(children.get(pid, []))
        try:
            with open("/proc/%d/smaps_rollup" % pid) as rollup:
                for line in rollup:
                    if line.startswith("Pss:"):
                        total += int(line.split()[1])
        except OSError:
            pass
    return total / 1024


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


def one_run(watcher, command, seconds):
    home = tempfile.mkdtemp(prefix="kelvora-start-")
    recording = os.path.join(home, "screen.bin")
    watch = subprocess.Popen([watcher, recording, str(seconds + 5)], stdout=subprocess.PIPE)
    watch.stdout.readline()
    time.sleep(0.05)
    started = time.monotonic()
    program = subprocess.Popen(command(home), env=fresh_environment(home), stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, start_new_session=True)
    time.sleep(seconds)
    memory = pss_mib(program.pid)
    watch.send_signal(signal.SIGTERM)
    watch.wait()
    os.killpg(program.pid, signal.SIGTERM)
    try:
        program.wait(5)
    except subprocess.TimeoutExpired:
        os.killpg(program.pid, signal.SIGKILL)
        program.wait()
    frames = read_frames(recording)
    first, settled = screen_figures(frames, started)
    keep = os.environ.get("KELVORA_BENCH_FRAMES")
    if keep:
        # The recording's last frame, to look at what "settled" settled on.
        os.makedirs(keep, exist_ok=True)
        with open(recording, "rb") as f:
            width, height = struct.unpack_from("III", f.read(16), 4)[1:]
        with open(os.path.join(keep, "%s-final.pgm" % os.path.basename(command(home)[0])), "wb") as out:
            out.write(b"P5 %d %d 255\n" % (width, height) + frames[-1][1])
    shutil.rmtree(home, ignore_errors=True)
    return first, settled, memory


def median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else float("nan")


def main():
    build, dist = sys.argv[1], sys.argv[2]
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 10
    seconds = float(sys.argv[4]) if len(sys.argv) > 4 else 6.0
    watcher = os.path.join(build, "host", "bench", "kelvora-screen-watch")
    server = static_server(dist)
    peer_url = "http://127.0.0.1:%d/" % server.server_address[1]
    chromium = shutil.which("chromium") or "/usr/bin/chromium"
    root = ["--no-sandbox"] if os.geteuid() == 0 else []
    contenders = {
        "host": lambda home: [os.path.join(build, "host", "kelvora")],
        "limit": lambda home: [os.path.join(build, "host", "bench", "kelvora-bare-webview"), dist],
        "peer": lambda home: [chromium, "--app=" + peer_url, "--window-size=1280,800", "--window-position=0,0",
                              "--user-data-dir=" + os.path.join(home, "chromium"), "--no-first-run",
                              "--no-default-browser-check", "--disable-background-networking",
                              "--disable-component-update", "--disable-sync", "--password-store=basic", *root],
    }
    figures = {name: ([], [], []) for name in contenders}
    for _ in range(runs):
        for name, command in contenders.items():
            for column, value in zip(figures[name], one_run(watcher, command, seconds)):
                column.append(value)
    print("%-6s %14s %16s %12s" % ("", "first content", "settled (form)", "PSS MiB"))
    medians = {}
    for name, (first, settled, memory) in figures.items():
        medians[name] = (median(first), median(settled), median(memory))
        print("%-6s %12.0f ms %14.0f ms %12.1f" % (name, medians[name][0] * 1000, medians[name][1] * 1000,
                                                  medians[name][2]))
    for other in ("limit", "peer"):
        print("host/%-5s %10.2fx %15.2fx %11.2fx" % (other, *(h / o for h, o in zip(medians["host"], medians[other]))))
    server.shutdown()


if __name__ == "__main__":
    main()
