"""Time from launch to the first painted frame of the start page under Xvfb,
and the memory (PSS) of the host and its web and network processes once the
page has settled. Run under xvfb-run: python3 first_paint.py <kelvora> [runs]"""

import os
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "integration"))
import harness  # noqa: E402


def painted(host):
    width, height, channels, rows = host.screenshot()
    background = rows[height - 1][:channels]
    return any(row[x:x + channels] != background for row in rows[::8] for x in range(0, width * channels, channels * 8))


def pss_kib(pid):
    with open("/proc/%d/smaps_rollup" % pid) as rollup:
        for line in rollup:
            if line.startswith("Pss:"):
                return int(line.split()[1])
    return 0


def processes_of(root):
    """The host and every process below it, by name."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/stat" % entry) as stat:
                    fields = stat.read().rsplit(")", 1)[1].split()
                with open("/proc/%s/comm" % entry) as comm:
                    children.setdefault(int(fields[1]), []).append((int(entry), comm.read().strip()))
            except OSError:
                pass
    found, queue = [(root, "kelvora")], [root]
    while queue:
        for pid, name in children.get(queue.pop(), []):
            found.append((pid, name))
            queue.append(pid)
    return found


def main():
    binary = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    times, contentful, memory = [], [], None
    for _ in range(runs):
        host = harness.Host(binary, tempfile.mkdtemp(prefix="kelvora-bench-"))
        try:
            # The page's own paint timing, placed on the wall clock, so the
            # WebDriver session start does not count.
            paint = host.wait_until(
                "const p = performance.getEntriesByName('first-contentful-paint')[0];"
                "return p ? {origin: performance.timeOrigin, at: p.startTime} : null", 30)
            times.append((paint["origin"] + paint["at"]) / 1000 - host.started_wall)
            contentful.append(paint["at"])
            assert painted(host), "the first contentful paint left the screen blank"
            time.sleep(2)
            memory = [(name, pss_kib(pid)) for pid, name in processes_of(host.process.pid)]
        finally:
            host.close()
    print("first contentful paint after launch: median %.0f ms, min %.0f ms, max %.0f ms over %d runs"
          % (statistics.median(times) * 1000, min(times) * 1000, max(times) * 1000, runs))
    print("of which after the page's navigation start: median %.0f ms" % statistics.median(contentful))
    total = sum(kib for _, kib in memory)
    print("PSS after settling: " + ", ".join("%s %.1f MB" % (name, kib / 1024) for name, kib in memory)
          + "; total %.1f MB" % (total / 1024))


if __name__ == "__main__":
    main()
