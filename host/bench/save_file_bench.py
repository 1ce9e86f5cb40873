"""save_file with a 20 MB body under Xvfb: the page-to-host transfer through
the bridge alone (a permitted command that reads the whole body and then
refuses it), the whole save with the real dialog answered at once, and the
host's peak memory. Run under xvfb-run: python3 save_file_bench.py <kelvora>"""

import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "integration"))
import harness  # noqa: E402

SIZE = 20 * 1024 * 1024

PREPARE = """
    const bytes = new Uint8Array(arguments[0]);
    for (let i = 0; i < bytes.length; i++) bytes[i] = i % 251;
    window.__body = bytes;
"""

TRANSFER = """
    const done = arguments[arguments.length - 1];
    const started = performance.now();
    window.__KELVORA_HOST__.invoke('plugin:clipboard-manager|write_text', window.__body)
      .then(() => done(-1), () => done(performance.now() - started));
"""

SAVE = """
    window.__saved = undefined;
    window.__started = performance.now();
    window.__KELVORA_HOST__.invoke('save_file', window.__body, {headers: {'x-file-name': 'olcum.bin'}})
      .then(v => { window.__saved = {ok: v, ms: performance.now() - window.__started}; });
"""


def peak_kib(pid, field="VmHWM:"):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith(field):
                return int(line.split()[1])
    return 0


def answer_dialog():
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--classname", "kelvora"],
                             capture_output=True, text=True).stdout.split()
        for window in ids:
            name = subprocess.run(["xdotool", "getwindowname", window], capture_output=True, text=True).stdout.strip()
            if name != "Kelvora":
                subprocess.run(["xdotool", "windowfocus", "--sync", window, "key", "Return"], check=True, timeout=10)
                return
        time.sleep(0.02)
    raise RuntimeError("no save dialog")


def main():
    home = tempfile.mkdtemp(prefix="kelvora-bench-")
    os.makedirs(os.path.join(home, "Downloads"))
    host = harness.Host(sys.argv[1], home)
    try:
        host.wait_until("return document.readyState === 'complete'")
        before = peak_kib(host.process.pid, "VmRSS:")
        host.run(PREPARE, SIZE)
        transfers = [host.run_async(TRANSFER, timeout=60) for _ in range(int(os.environ.get("KELVORA_BENCH_RUNS", "5")))]
        ms = statistics.median(transfers)
        print("bridge transfer of 20 MiB (page to host, body read): median %.0f ms, %.0f MB/s over 5 runs"
              % (ms, SIZE / 1e6 / (ms / 1000)))
        host.run(SAVE)
        answer_dialog()
        saved = host.wait_until("return window.__saved", 60)
        assert saved["ok"] is True, saved
        written = os.path.getsize(os.path.join(home, "Downloads", "olcum.bin"))
        assert written == SIZE, written
        print("save_file of 20 MiB with the dialog answered at once: %.0f ms, %.0f MB/s including the dialog"
              % (saved["ms"], SIZE / 1e6 / (saved["ms"] / 1000)))
        print("host memory: %.1f MB resident before, peak %.1f MB (VmHWM)"
              % (before / 1024, peak_kib(host.process.pid) / 1024))
    finally:
        host.close()


if __name__ == "__main__":
    main()
