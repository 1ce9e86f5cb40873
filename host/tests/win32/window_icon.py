"""Checks that every main window of the Windows host on the X display shows
the application icon: the 32 x 32 image of the ICO file, pixel for pixel, as
Wine hands it to X in _NET_WM_ICON.

    window_icon.py ICO_FILE EXPECTED_WINDOWS
"""

import struct
import subprocess
import sys


def ico_image(path, size):
    data = open(path, "rb").read()
    _, kind, count = struct.unpack_from("<HHH", data, 0)
    assert kind == 1, "not an icon file"
    for index in range(count):
        width, height, _, _, _, bits, length, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * index)
        if (width or 256) != size or bits != 32:
            continue
        header = struct.unpack_from("<IiiHH", data, offset)
        assert header[0] == 40 and header[3] == 1 and header[4] == 32, "expected a 32-bit bitmap entry"
        pixels = data[offset + 40:offset + 40 + size * size * 4]
        rows = [struct.unpack_from(f"<{size}I", pixels, row * size * 4) for row in range(size)]
        return [value for row in reversed(rows) for value in row]  # stored bottom-up
    raise SystemExit(f"{path} has no 32-bit {size} x {size} image")


def x_icons(window):
    out = subprocess.run(["xprop", "-id", window, "-notype", "-f", "_NET_WM_ICON", "32c", "_NET_WM_ICON"],
                         capture_output=True, text=True, check=True).stdout
    values = [int(v) for v in out.split("=", 1)[1].replace("\n", " ").split(",")] if "=" in out else []
    icons = {}
    while len(values) >= 2:
        width, height = values[0], values[1]
        icons[(width, height)] = values[2:2 + width * height]
        values = values[2 + width * height:]
    return icons


def main_windows():
    found = subprocess.run(["xdotool", "search", "--name", "^Kelvora$"], capture_output=True, text=True).stdout.split()
    windows = []
    for window in found:
        kind = subprocess.run(["xprop", "-id", window, "_NET_WM_WINDOW_TYPE"], capture_output=True, text=True).stdout
        if "_NET_WM_WINDOW_TYPE_NORMAL" in kind:
            windows.append(window)
    return windows


def main():
    ico, expected = sys.argv[1], int(sys.argv[2])
    wanted = ico_image(ico, 32)
    windows = main_windows()
    failures = 0
    if len(windows) != expected:
        print(f"FAIL {expected} main windows on the display, found {len(windows)}")
        failures += 1
    for window in windows:
        icons = x_icons(window)
        shown = icons.get((32, 32))
        same = shown == wanted
        print(f"{'ok  ' if same else 'FAIL'} window {window}: the 32 x 32 icon is the application's "
              f"(sizes shown: {sorted(icons)})")
        failures += not same
    sys.exit(1 if failures else 0)


main()
