"""The real host under Xvfb, driven through WebKitWebDriver: window, start
screen, policy, bridge, profile persistence, exit status and save_file with the
real GTK dialog. Run: xvfb-run -a python3 host_test.py <kelvora> <close-window>
<drag-source> <read-clipboard> <identifier> [unittest arguments]; ctest does."""

import glob
import hashlib
import http.server
import json
import os
import signal
import shutil
import ssl
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

BINARY = CLOSE_WINDOW = DRAG_SOURCE = READ_CLIPBOARD = IDENTIFIER = None
PIXEL_PNG = bytes.fromhex(
    "89504e470d0a1a0a0000000d4948445200000001000000010806000000"
    "1f15c4890000000d49444154789c6360f8cf000000030101001807a5e60000000049454e44ae426082")


class CountingHandler(http.server.BaseHTTPRequestHandler):
    hits = None

    def do_GET(self):
        type(self).hits.append(self.path)
        body = PIXEL_PNG if self.path.endswith(".png") else b'{"ok": true}'
        self.send_response(200)
        self.send_header("Content-Type", "image/png" if self.path.endswith(".png") else "application/json")
        self.send_header("Access-Control-Allow-Origin", "*")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def serve(handler, context=None):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    if context:
        server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def make_local_authority(folder):
    """A throwaway authority and a server certificate for 127.0.0.1, laid out
    as the local services keep theirs (tls/ca.pem beside tls/cert.pem)."""
    tls = os.path.join(folder, "tls")
    os.makedirs(tls)

    def openssl(*args):
        subprocess.run(["openssl", *args], cwd=tls, check=True, capture_output=True, timeout=30)

    ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    openssl("req", "-x509", *ec, "-keyout", "ca.key", "-out", "ca.pem", "-days", "2", "-subj", "/CN=Kelvora test CA")
    openssl("req", *ec, "-keyout", "key.pem", "-out", "cert.csr", "-subj", "/CN=127.0.0.1")
    with open(os.path.join(tls, "san.ext"), "w") as ext:
        ext.write("subjectAltName=IP:127.0.0.1,DNS:localhost\n")
    openssl("x509", "-req", "-in", "cert.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
            "-out", "cert.pem", "-days", "2", "-extfile", "san.ext")
    return tls


def top_level_windows():
    """(title, width, height) of every named top-level X window."""
    out = subprocess.run(["xwininfo", "-root", "-children"], capture_output=True, text=True, timeout=10).stdout
    windows = []
    for line in out.splitlines():
        line = line.strip()
        if not line.startswith("0x") or '"' not in line:
            continue
        title = line.split('"')[1]
        size = line.split(")")[-1].split()[0] if ")" in line else line.split()[-2]
        width, height = size.split("+")[0].split("x")
        windows.append((title, int(width), int(height), line.split()[0]))
    return windows


class HostTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="kelvora-host-test-")
        cls.tls = make_local_authority(cls.folder)
        CountingHandler.hits = []
        cls.plain = serve(CountingHandler)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(os.path.join(cls.tls, "cert.pem"), os.path.join(cls.tls, "key.pem"))
        cls.secure = serve(CountingHandler, context)

    @classmethod
    def tearDownClass(cls):
        for server in (cls.plain, cls.secure):
            server.shutdown()
            server.server_close()
        shutil.rmtree(cls.folder, ignore_errors=True)

    def new_home(self, name):
        home = os.path.join(self.folder, name)
        os.makedirs(os.path.join(home, "Downloads"))
        return home

    def home_with_browser(self, name):
        """A home whose default handler for web, mail and phone addresses
        only writes down what it was asked to open."""
        home = self.new_home(name)
        opened = os.path.join(home, "opened.txt")
        applications = os.path.join(home, ".local", "share", "applications")
        os.makedirs(applications)
        with open(os.path.join(applications, "kayit-tarayici.desktop"), "w") as desktop:
            # It also writes down the toolkit's OpenGL setting it was started with, after the address.
            desktop.write("[Desktop Entry]\nType=Application\nName=Kayit\n"
                          "Exec=/bin/sh -c 'echo \"$1\" >> %s; echo \"${GDK_GL-}\" >> %s.env' sh %%u\n"
                          "MimeType=x-scheme-handler/https;x-scheme-handler/http;x-scheme-handler/mailto;\n"
                          % (opened, opened))
        os.makedirs(os.path.join(home, ".config"))
        with open(os.path.join(home, ".config", "mimeapps.list"), "w") as mimeapps:
            mimeapps.write("[Default Applications]\n" + "".join(
                "x-scheme-handler/%s=kayit-tarayici.desktop\n" % scheme for scheme in ("https", "http", "mailto")))
        return home, opened

    def wait_for_lines(self, path, count, timeout=10):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if os.path.exists(path):
                with open(path) as f:
                    lines = f.read().splitlines()
                if len(lines) >= count:
                    return lines
            time.sleep(0.05)
        self.fail("the system opener was not asked %d times" % count)

    def start(self, home, *args):
        host = harness.Host(BINARY, home, args)
        self.addCleanup(host.close)
        host.wait_until("return document.readyState === 'complete'")
        return host

    def close_window(self, host):
        subprocess.run([CLOSE_WINDOW, "Kelvora"], check=True, timeout=10)
        return host.wait_for_exit(10)

    def test_without_a_display_the_start_fails_with_101(self):
        environment = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        environment["HOME"] = self.new_home("no-display")
        run = subprocess.run([BINARY], env=environment, capture_output=True, timeout=20)
        self.assertEqual(run.returncode, 101)
        lines = run.stderr.decode().splitlines()
        self.assertTrue(any(line.startswith("Kelvora masaüstü uygulaması başlatılamadı: ") and len(line) > 44
                            for line in lines), lines)
        self.assertEqual([w for w in top_level_windows() if w[0] == "Kelvora"], [])

    def test_window_start_screen_policy_and_commands(self):
        host = self.start(self.new_home("main"), "--local-ca", os.path.join(self.tls, "ca.pem"))

        with self.subTest("window"):
            self.assertIn(("Kelvora", 1280, 800), [w[:3] for w in top_level_windows()])
            self.assertTrue(host.call("GET", "/url").startswith("kelvora://app/index.html"))
            host.call("POST", "/window/rect", {"width": 600, "height": 400})
            rect = host.call("GET", "/window/rect")
            self.assertGreaterEqual((rect["width"], rect["height"]), (1024, 700))
            self.assertGreaterEqual(rect["height"], 700)
            host.call("POST", "/window/rect", {"width": 1280, "height": 800})

        with self.subTest("start screen paints"):
            self.assertTrue(host.run("return [...document.styleSheets].some(s => (s.href || '').endsWith('/splash.css'))"))
            width, height, channels, rows = host.screenshot()
            self.assertEqual((width, height), (1280, 800))
            background = rows[height - 1][:channels]
            painted = sum(1 for row in rows for x in range(0, width * channels, channels * 4)
                          if row[x:x + channels] != background)
            self.assertGreater(painted, 20)

        with self.subTest("inline script and eval are refused"):
            result = host.run_async("""
                const done = arguments[0];
                const violations = [];
                document.addEventListener('securitypolicyviolation', e => violations.push(e.effectiveDirective));
                const script = document.createElement('script');
                script.textContent = 'window.__inlineRan = true';
                document.body.append(script);
                let evaluated = 'no';
                try { evaluated = window.eval('"yes"'); } catch (e) { evaluated = e.name; }
                setTimeout(() => done({ran: window.__inlineRan === true, evaluated, violations}), 100);
            """)
            self.assertFalse(result["ran"])
            self.assertEqual(result["evaluated"], "EvalError")
            self.assertIn("script-src-elem", result["violations"])

        with self.subTest("plain http is blocked, https passes with the local certificate"):
            CountingHandler.hits.clear()
            plain_port, secure_port = self.plain.server_address[1], self.secure.server_address[1]
            result = host.run_async("""
                const [plain, secure, done] = arguments;
                const outcome = {};
                const image = new Image();
                const loaded = new Promise(r => { image.onload = () => r(image.naturalWidth); image.onerror = () => r(-1); });
                image.src = `https://127.0.0.1:${secure}/pixel.png`;
                fetch(`http://127.0.0.1:${plain}/device`).then(() => 'fetched', e => e.name)
                  .then(p => { outcome.plain = p; return fetch(`https://127.0.0.1:${secure}/v1/_health`); })
                  .then(r => r.json(), e => ({failed: String(e)}))
                  .then(j => { outcome.secure = j; return loaded; })
                  .then(w => { outcome.image = w; done(outcome); });
            """, plain_port, secure_port)
            self.assertEqual(result["plain"], "TypeError")
            self.assertEqual(result["secure"], {"ok": True})
            self.assertEqual(result["image"], 1)
            self.assertNotIn("/device", CountingHandler.hits)
            self.assertIn("/pixel.png", CountingHandler.hits)

        with self.subTest("refused commands and bad payloads reject with a text"):
            cases = [
                ("plugin:dialog|message", "{message: 'x'}", "izin verilmiyor"),
                ("plugin:updater|check", "{}", "izin verilmiyor"),
                ("plugin:opener|open_url", "{url: 'javascript:alert(1)'}", "açılamaz"),
                ("plugin:opener|open_url", "{url: 'file:///etc/passwd'}", "açılamaz"),
                ("plugin:opener|open_url", "{url: 'ftp://example.com/'}", "açılamaz"),
                ("plugin:clipboard-manager|write_text", "{}", "eksik"),
                ("plugin:clipboard-manager|write_text", "new Uint8Array([1])", "JSON"),
                ("save_file", "{data: 'x'}", "Dosya içeriği ikili gövde olarak gönderilmeli"),
            ]
            for command, payload, text in cases:
                answer = host.invoke(command, payload)
                self.assertIn("error", answer, command)
                self.assertIn(text, answer["error"], command)
            self.assertEqual(host.invoke("plugin:clipboard-manager|write_text", "{text: 'Merhaba ğüş\\n2'}"),
                             {"ok": None})
            clipboard = subprocess.run([READ_CLIPBOARD], capture_output=True, timeout=10).stdout.decode()
            self.assertEqual(clipboard, "Merhaba ğüş\n2")

        with self.subTest("an oversized body is refused"):
            answer = host.invoke("save_file", "new Uint8Array(64 * 1024 * 1024 + 1)",
                                 "{headers: {'x-file-name': 'buyuk.bin'}}")
            self.assertIn("çok büyük", answer.get("error", ""))

        with self.subTest("the view never leaves its origin"):
            host.run("location.href = 'file:///etc/passwd'")
            time.sleep(0.5)
            self.assertEqual(host.run("return location.origin + location.pathname"), "kelvora://app/index.html")
            self.assertTrue(host.run("return typeof window.__KELVORA_HOST__.invoke === 'function'"))

        self.assertIsNone(host.process.poll(), "the host must survive all of the above")

    def test_addresses_leave_through_the_system_opener(self):
        home, opened = self.home_with_browser("opener")
        host = self.start(home)
        device = "http://127.0.0.1:%d/cihaz" % self.plain.server_address[1]
        self.assertEqual(host.invoke("plugin:opener|open_url", "{url: %s}" % json.dumps(device)), {"ok": None})
        self.assertEqual(host.invoke("plugin:opener|open_url", "{url: 'mailto:bilgi@okul.k12.tr'}"), {"ok": None})
        self.assertEqual(self.wait_for_lines(opened, 2), [device, "mailto:bilgi@okul.k12.tr"])
        # The host may turn GTK's OpenGL off for itself; the programs it opens get the user's setting.
        self.assertEqual(self.wait_for_lines(opened + ".env", 2), ["", ""])

        # Links leading away, in place or to a new window, go to the opener too;
        # the view stays on the panel.
        for target in ("", "_blank"):
            link = host.run("""
                const a = document.createElement('a');
                a.href = 'https://example.com/kayit?t=' + arguments[0];
                a.target = arguments[0];
                a.textContent = 'bağlantı';
                a.style.cssText = 'position:fixed;left:10px;top:10px;z-index:99999;font-size:40px';
                document.body.append(a);
                return a.href;
            """, target)
            element = host.call("POST", "/element", {"using": "css selector", "value": "a[href^='https://example.com']"})
            host.call("POST", "/element/%s/click" % list(element.values())[0], {})
            self.assertEqual(self.wait_for_lines(opened, 3 if not target else 4)[-1], link)
            host.run("document.querySelector('a[href^=\"https://example.com\"]').remove()")
        self.assertEqual(host.run("return location.origin + location.pathname"), "kelvora://app/index.html")

    def test_two_starts_open_two_independent_windows(self):
        home = self.new_home("twice")
        first = self.start(home)
        second = self.start(home)
        self.assertEqual(len([w for w in top_level_windows() if w[:3] == ("Kelvora", 1280, 800)]), 2)
        first.run("localStorage.setItem('kelvora.ikinci', 'x')")
        self.assertEqual(second.run("return 1 + 1"), 2)
        # The page closing its window ends that host alone, with status 0.
        first.call("DELETE", "/window")
        self.assertEqual(first.wait_for_exit(10), 0)
        self.assertIsNone(second.process.poll())
        self.assertEqual(second.run("return document.readyState"), "complete")

    def test_a_crashed_web_process_is_replaced_and_the_host_stays(self):
        host = self.start(self.new_home("crash"))

        def web_processes():
            found = []
            for entry in filter(str.isdigit, os.listdir("/proc")):
                try:
                    with open("/proc/%s/stat" % entry) as stat:
                        parent = int(stat.read().rsplit(")", 1)[1].split()[1])
                    with open("/proc/%s/comm" % entry) as comm:
                        name = comm.read().strip()
                except OSError:
                    continue
                if parent == host.process.pid and name.startswith("WebKitWebProces"):
                    found.append(int(entry))
            return found

        crashed = web_processes()
        self.assertTrue(crashed)
        for pid in crashed:
            os.kill(pid, 9)
        deadline = time.monotonic() + 10
        while not [pid for pid in web_processes() if pid not in crashed]:
            self.assertLess(time.monotonic(), deadline, "no new web process")
            time.sleep(0.1)
        self.assertIsNone(host.process.poll())
        self.assertIn("web işlemi yeniden başlatılıyor", host.stderr_text())

    def test_compositing_follows_the_renderer(self):
        # Xvfb draws with Mesa's software renderer: WebKit's OpenGL compositing is turned off.
        # On a machine without a GPU device the host knows that without loading OpenGL.
        host = self.start(self.new_home("renderer"))
        line = next((l for l in host.stderr_text().splitlines() if "donanım hızlandırması" in l), "")
        has_gpu = glob.glob("/dev/dri/renderD*") or os.path.exists("/dev/nvidiactl")
        self.assertIn("yazılımla çiziliyor" if has_gpu else "grafik işlemcisi bulunamadı", line)
        self.assertIn("donanım hızlandırması kapalı", line)

    def test_interrupt_and_terminate_close_the_window_and_exit_zero(self):
        # Ctrl+C in a terminal reaches the whole group, the web process included.
        for name, stop in (("SIGINT to the group", lambda host: os.killpg(host.process.pid, signal.SIGINT)),
                           ("SIGTERM", lambda host: host.process.send_signal(signal.SIGTERM))):
            with self.subTest(name):
                host = self.start(self.new_home("stop-%d" % len(name)))
                stop(host)
                self.assertEqual(host.wait_for_exit(10), 0)
                self.assertEqual([w for w in top_level_windows() if w[0] == "Kelvora"], [])
                self.assertNotIn("yeniden başlatılıyor", host.stderr_text())

    def test_local_storage_survives_a_restart_and_closing_exits_zero(self):
        home = self.new_home("restart")
        first = self.start(home)
        first.run("localStorage.setItem('kelvora.test.v1', JSON.stringify({kalıcı: 'evet'}))")
        self.assertEqual(self.close_window(first), 0)

        second = self.start(home)
        self.assertEqual(second.run("return JSON.parse(localStorage.getItem('kelvora.test.v1'))"), {"kalıcı": "evet"})
        self.assertEqual(self.close_window(second), 0)
        self.assertTrue(os.path.isdir(os.path.join(home, ".local", "share", IDENTIFIER)))

    def answer_dialog(self, key, timeout=10):
        if not harness.answer_dialog(key, timeout):
            self.fail("no dialog of the host appeared")

    def test_print_opens_the_system_print_dialog(self):
        host = self.start(self.new_home("print"))
        host.run("""
            window.__printed = undefined;
            window.__KELVORA_HOST__.invoke('plugin:webview|print')
              .then(v => { window.__printed = {ok: v}; }, e => { window.__printed = {error: String(e)}; });
        """)
        self.answer_dialog("Escape")
        self.assertEqual(host.wait_until("return window.__printed", 20), {"ok": None})

    def test_save_file_writes_through_the_system_dialog(self):
        home = self.new_home("save")
        downloads = os.path.join(home, "Downloads")
        host = self.start(home)
        size = 6 * 1024 * 1024 + 3
        start_save = """
            const [size, name] = arguments;
            const bytes = new Uint8Array(size);
            for (let i = 0; i < size; i++) bytes[i] = (i * 131) % 251;
            window.__saved = undefined;
            window.__KELVORA_HOST__.invoke('save_file', new Blob([bytes]), {headers: {'x-file-name': encodeURIComponent(name)}})
              .then(v => { window.__saved = {ok: v}; }, e => { window.__saved = {error: String(e)}; });
        """
        host.run(start_save, size, "  ..Öğrenci: listesi.bin ")
        self.answer_dialog("Return")
        self.assertEqual(host.wait_until("return window.__saved", 20), {"ok": True})
        self.assertEqual(os.listdir(downloads), ["Öğrenci listesi.bin"])
        expected = bytes((i * 131) % 251 for i in range(size))
        with open(os.path.join(downloads, "Öğrenci listesi.bin"), "rb") as saved:
            self.assertEqual(hashlib.sha256(saved.read()).hexdigest(), hashlib.sha256(expected).hexdigest())

        host.run(start_save, 1024, "vazgeçilen.bin")
        self.answer_dialog("Escape")
        self.assertEqual(host.wait_until("return window.__saved", 20), {"ok": False})
        self.assertEqual(os.listdir(downloads), ["Öğrenci listesi.bin"])

    def test_a_file_dropped_from_the_desktop_reaches_the_drop_zone(self):
        host = self.start(self.new_home("drop"))
        dropped = os.path.join(self.folder, "yoklama listesi.csv")
        with open(dropped, "w", encoding="utf-8") as f:
            f.write("ad;soyad\nAyşe;Yılmaz\n")
        host.run("""
            window.__drops = [];
            const zone = document.createElement('div');
            zone.style.cssText = 'position:fixed;inset:0;z-index:99999';
            zone.addEventListener('dragover', e => e.preventDefault());
            zone.addEventListener('drop', async e => {
              e.preventDefault();
              for (const file of e.dataTransfer.files) window.__drops.push({name: file.name, text: await file.text()});
            });
            document.body.append(zone);
        """)
        source = subprocess.Popen([DRAG_SOURCE, dropped, "1350", "100"], stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: (source.terminate(), source.wait(5)))
        deadline = time.monotonic() + 10
        while not any(w[0] == "drag-source" for w in top_level_windows()):
            self.assertLess(time.monotonic(), deadline, "the drag source did not appear")
            time.sleep(0.1)
        time.sleep(0.3)
        steps = [["mousemove", "1450", "200"], ["mousedown", "1"]]
        steps += [["mousemove", str(1450 - i * 100), "200"] for i in range(1, 12)]
        steps += [["mousemove", "400", "300"], ["mouseup", "1"]]
        for step in steps:
            subprocess.run(["xdotool", *step], check=True, timeout=10)
            time.sleep(0.05)
        self.assertEqual(host.wait_until("return window.__drops.length && window.__drops", 10),
                         [{"name": "yoklama listesi.csv", "text": "ad;soyad\nAyşe;Yılmaz\n"}])
        self.assertEqual(host.run("return location.origin + location.pathname"), "kelvora://app/index.html")


if __name__ == "__main__":
    BINARY, CLOSE_WINDOW, DRAG_SOURCE, READ_CLIPBOARD, IDENTIFIER = sys.argv[1:6]
    del sys.argv[1:6]
    unittest.main(verbosity=2)
