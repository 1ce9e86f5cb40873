"""The real host with the embedded panel (built in test mode) against the real
local services over HTTPS, under Xvfb, driven through WebKitWebDriver: the
stored theme at the first paint, saving files through the panel's platform
adapter and the system dialog (and from a list screen's spreadsheet export),
the sign-in journey with a restart, and the registration and contract
printouts as the paper they print to (GTK's print to file).
Run: xvfb-run -a python3 panel_in_host_test.py <kelvora> <kelvora-services>
<close-window> [unittest arguments]; ctest does."""

import base64
import ctypes
import hashlib
import json
import os
import shutil
import signal
import ssl
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.request
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

BINARY = SERVICES = CLOSE_WINDOW = None
# The panel's test build talks to the services on these ports; a panel built
# for other ports can be tested by naming them (as the browser tests do).
API_PORT, OMR_PORT, SITE_PORT = (int(os.environ.get("KELVORA_E2E_%s_PORT" % name, default))
                                 for name, default in (("API", 18443), ("OMR", 18444), ("SITE", 18445)))
ADMIN = "yonetici@demo.kelvora.test"
TWO_FACTOR = "iki.adim@demo.kelvora.test"


def die_with_parent():
    """Ends the services with this process, even when it is killed (a time-out) while they are stopped."""
    ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG


class Services:
    """One run of the local services on a fresh data folder."""

    def __init__(self, binary, folder, timeout=30):
        self.data = os.path.join(folder, "services")
        self.log = open(os.path.join(folder, "services.log"), "wb")
        self.process = subprocess.Popen(
            [binary, "--reset", "--data", self.data, "--api-port", str(API_PORT), "--omr-port", str(OMR_PORT),
             "--site-port", str(SITE_PORT)],
            stdout=subprocess.PIPE, stderr=self.log, preexec_fn=die_with_parent)
        ready = threading.Event()

        def read_stdout():
            for line in self.process.stdout:
                if line.strip() == b"ready":
                    ready.set()

        threading.Thread(target=read_stdout, daemon=True).start()
        deadline = time.monotonic() + timeout
        while not ready.wait(0.1):
            if self.process.poll() is not None or time.monotonic() > deadline:
                self.close()
                with open(self.log.name, "rb") as log:
                    reason = log.read()[-2000:].decode("utf-8", "replace")
                raise RuntimeError("the local services did not start: " + reason)
        self.ca = os.path.join(self.data, "tls", "ca.pem")
        with open(os.path.join(self.data, "seed-accounts.json")) as f:
            self.passwords = {account["email"]: account["password"] for account in json.load(f)}
        self.context = ssl.create_default_context(cafile=self.ca)

    def call(self, method, path, body=None, token=None, content_type="application/json"):
        """One request to the main API; the decoded JSON answer."""
        if body is not None and content_type == "application/json":
            body = json.dumps(body).encode()
        headers = {"Content-Type": content_type} if body is not None else {}
        if token:
            headers["Authorization"] = "Bearer " + token
        request = urllib.request.Request("https://127.0.0.1:%d/v1%s" % (API_PORT, path), data=body, method=method,
                                         headers=headers)
        with urllib.request.urlopen(request, context=self.context, timeout=10) as response:
            return json.loads(response.read() or b"null")

    def outbox(self):
        with urllib.request.urlopen("https://127.0.0.1:%d/_local/outbox" % API_PORT, context=self.context,
                                    timeout=10) as response:
            return json.loads(response.read())

    def latest_code(self, to, timeout=10):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            for item in self.outbox():
                words = item["text"].split(". Kod")[0].split() if item["to"] == to else []
                if words and len(words[-1]) == 6 and words[-1].isalnum():
                    return words[-1]
            time.sleep(0.1)
        raise AssertionError("no code was sent to " + to)

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        # The reader thread ends at the end of the stream; closing under it would block.
        self.log.close()


# Finds the panel's `platform` object among the code chunks the page has loaded
# (importing a loaded chunk again yields the same module instance).
FIND_PLATFORM = """
const done = arguments[arguments.length - 1];
(async () => {
  const chunks = new Set([
    ...[...document.querySelectorAll('script[type=module][src], link[rel=modulepreload][href]')]
      .map(e => e.src || e.href),
    ...performance.getEntriesByType('resource').map(e => e.name).filter(n => /\\/assets\\/[^/]+\\.js$/.test(n)),
  ]);
  for (const chunk of chunks) {
    const exports = await import(chunk);
    for (const value of Object.values(exports)) {
      if (value && typeof value === 'object' && typeof value.saveFile === 'function' && 'kind' in value) {
        window.__platformUnderTest = value;
        return value.kind;
      }
    }
  }
  return null;
})().then(done, e => done('error: ' + e));
"""

# Hands a file record to platform.saveFile; the page keeps the outcome.
SAVE = """
const [kind, size, text, name] = arguments;
let data = text;
if (kind === 'blob') {
  const bytes = new Uint8Array(size);
  for (let i = 0; i < size; i++) bytes[i] = (i * 131 + (i >> 12)) % 251;
  data = new Blob([bytes], {type: 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet'});
}
window.__saved = undefined;
window.__platformUnderTest.saveFile({data, filename: name})
  .then(v => { window.__saved = {resolved: v === undefined ? null : v}; },
        e => { window.__saved = {error: String(e && e.message || e)}; });
"""


def expected_blob(size):
    return bytes((i * 131 + (i >> 12)) % 251 for i in range(size))


def luminance(pixel):
    return 0.2126 * pixel[0] + 0.7152 * pixel[1] + 0.0722 * pixel[2]


class PanelInHostTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not SERVICES or not os.access(SERVICES, os.X_OK):
            raise unittest.SkipTest("the local services binary is missing (%s); build kelvora-services" % SERVICES)
        cls.folder = tempfile.mkdtemp(prefix="kelvora-panel-host-")
        try:
            cls.services = Services(SERVICES, cls.folder)
        except BaseException:
            shutil.rmtree(cls.folder, ignore_errors=True)
            raise

    @classmethod
    def tearDownClass(cls):
        cls.services.close()
        shutil.rmtree(cls.folder, ignore_errors=True)

    def new_home(self, name):
        home = os.path.join(self.folder, name)
        os.makedirs(os.path.join(home, "Downloads"))
        return home

    def start(self, home, wait_for_panel=True, args=()):
        host = harness.Host(BINARY, home, ("--local-ca", self.services.ca, *args))
        self.addCleanup(host.close)
        if wait_for_panel:
            # The panel is up once the start screen has given way to a route.
            host.wait_until("return document.readyState === 'complete' && !document.getElementById('app-splash')"
                            " && location.hash.length > 2", 20)
        return host

    def restart(self, host, home, wait_for_panel=True):
        subprocess.run([CLOSE_WINDOW, "Kelvora"], check=True, timeout=10)
        self.assertEqual(host.wait_for_exit(10), 0)
        return self.start(home, wait_for_panel)

    # WebDriver element commands, by XPath.
    def element(self, host, xpath, timeout=10):
        deadline = time.monotonic() + timeout
        while True:
            try:
                return list(host.call("POST", "/element", {"using": "xpath", "value": xpath}).values())[0]
            except harness.WebDriverError:
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.1)

    def visible(self, host, css, text="", timeout=10):
        """The first shown element matching `css` (and holding `text`), as WebDriver sees it."""
        found = host.wait_until(
            "return [...document.querySelectorAll(arguments[0])].find(e => e.getClientRects().length"
            " && e.textContent.includes(arguments[1])) || null".replace("arguments[0]", json.dumps(css))
            .replace("arguments[1]", json.dumps(text)), timeout)
        return list(found.values())[0]

    def press(self, host, css, text="", timeout=20):
        """Clicks the shown element once no toast lies over the page's header, trying again while the
        page is still settling under it (an animation or a late toast leaves it not yet interactable)."""
        host.wait_until("return !document.querySelector('[data-sonner-toast]')", timeout)
        deadline = time.monotonic() + timeout
        while True:
            try:
                return host.call("POST", "/element/%s/click" % self.visible(host, css, text), {})
            except harness.WebDriverError as error:
                settling = "not interactable" in str(error) or "intercepted" in str(error)
                if not settling or time.monotonic() > deadline:
                    raise
                time.sleep(0.25)

    def type(self, host, xpath, text):
        host.call("POST", "/element/%s/value" % self.element(host, xpath), {"text": text})

    def click(self, host, xpath):
        host.call("POST", "/element/%s/click" % self.element(host, xpath), {})

    def wait_for_route(self, host, route, timeout=20):
        host.wait_until("return location.hash === %s" % json.dumps("#" + route), timeout)

    def tour_seen(self, host):
        """Marks the guided tour seen, then loads the page again: the panel reads its appearance once, at start."""
        host.run("localStorage.setItem('kelvora.appearance.v1', JSON.stringify({v: 1, tourSeen: true}));"
                 " location.reload()")
        host.wait_until("return document.readyState === 'complete' && !!document.querySelector('input[type=email]')",
                        20)

    def sign_in(self, host, email):
        self.wait_for_route(host, "/auth/login")
        self.type(host, "//input[@type='email']", email)
        self.type(host, "//input[@autocomplete='current-password']", self.services.passwords[email])
        self.click(host, "//button[normalize-space()='İleri']")

    def test_a_stored_theme_paints_the_start_screen(self):
        for theme, dark in (("dark", True), ("light", False)):
            with self.subTest(theme=theme):
                home = self.new_home("theme-" + theme)
                first = self.start(home)
                self.tour_seen(first)
                self.sign_in(first, ADMIN)
                self.wait_for_route(first, "/dashboard")
                first.run("localStorage.setItem('kelvora.theme', arguments[0])", theme)
                # With the services holding their answers, the restored session keeps the
                # start screen up, so the window shows it for as long as it takes to read it.
                self.services.process.send_signal(signal.SIGSTOP)
                try:
                    second = self.restart(first, home, wait_for_panel=False)
                    width, height, channels, rows = second.screenshot()
                    save_shot(second, "start-screen-" + theme)
                    self.assertTrue(second.run("return !!document.getElementById('app-splash')"))
                    self.assertEqual(second.run("return document.documentElement.classList.contains('dark')"),
                                     dark)
                    painted = second.run("return performance.getEntriesByType('paint').map(p => p.name)")
                finally:
                    self.services.process.send_signal(signal.SIGCONT)
                self.assertIn("first-contentful-paint", painted)
                for x, y in ((2, 2), (width - 3, height - 3), (width // 2, height // 4)):
                    pixel = rows[y][x * channels:x * channels + 3]
                    if dark:
                        self.assertLess(luminance(pixel), 20, (x, y, pixel))
                    else:
                        self.assertGreater(luminance(pixel), 235, (x, y, pixel))
                self.wait_for_route(second, "/dashboard")

    def test_files_saved_by_the_panel_reach_the_disk_through_the_dialog(self):
        home = self.new_home("save")
        downloads = os.path.join(home, "Downloads")
        host = self.start(home)
        self.assertEqual(host.run_async(FIND_PLATFORM), "desktop")

        size = 7 * 1024 * 1024 + 5
        cases = [
            ("blob", size, None, "Öğrenci Listesi 2025.xlsx", "Öğrenci Listesi 2025.xlsx", expected_blob(size)),
            ("text", 0, "ad;soyad\nAyşe;Yılmaz\n", "Yoklama: Şubat.csv", "Yoklama Şubat.csv",
             "ad;soyad\nAyşe;Yılmaz\n".encode()),
        ]
        for kind, length, text, name, saved_as, expected in cases:
            with self.subTest(kind=kind):
                host.run(SAVE, kind, length, text, name)
                self.assertTrue(harness.answer_dialog("Return", 15), "no save dialog appeared")
                self.assertEqual(host.wait_until("return window.__saved", 30), {"resolved": None})
                with open(os.path.join(downloads, saved_as), "rb") as saved:
                    self.assertEqual(hashlib.sha256(saved.read()).hexdigest(), hashlib.sha256(expected).hexdigest())

        with self.subTest("cancelled"):
            before = sorted(os.listdir(downloads))
            # The adapter does not pass on the host's "not saved": it resolves, and nothing is written.
            host.run(SAVE, "blob", 4096, None, "vazgeçilen.xlsx")
            self.assertTrue(harness.answer_dialog("Escape", 15), "no save dialog appeared")
            self.assertEqual(host.wait_until("return window.__saved", 20), {"resolved": None})
            self.assertEqual(sorted(os.listdir(downloads)), before)
        self.assertIsNone(host.process.poll())

    def test_a_list_screen_exports_a_workbook_to_the_chosen_file(self):
        home = self.new_home("export")
        downloads = os.path.join(home, "Downloads")
        host = self.start(home)
        self.tour_seen(host)
        self.sign_in(host, ADMIN)
        self.wait_for_route(host, "/dashboard")
        host.run("location.hash = '#/applications/exam/records'")
        # Loaded: every row holds an identity number (placeholder rows hold none).
        shown = host.wait_until("const rows = [...document.querySelectorAll('tbody tr')].map(r => r.innerText);"
                                " return rows.length && rows.every(r => /\\b\\d{11}\\b/.test(r)) && rows", 20)
        # A pointer to the missing workplace details may cover the page (now or a moment
        # later); it is skipped as a user would, and the click is tried again.
        skip_tour = "return [...document.querySelectorAll('button')].some(b => b.textContent.trim() === 'Geç')"
        for attempt in range(5):
            if host.run(skip_tour):
                self.press(host, "button", "Geç")
                host.wait_until("return !(() => { %s })()" % skip_tour)
            try:
                self.press(host, "button", "Excel İndir")
                break
            except harness.WebDriverError:
                if attempt == 4:
                    raise
                time.sleep(0.3)
        self.assertTrue(harness.answer_dialog("Return", 15), "no save dialog appeared")
        deadline = time.monotonic() + 20
        while not [n for n in os.listdir(downloads) if n.endswith(".xlsx")]:
            self.assertLess(time.monotonic(), deadline, "nothing was saved")
            time.sleep(0.1)
        [name] = os.listdir(downloads)
        self.assertTrue(name.startswith("sinav_kayitlari"), name)

        import openpyxl  # Debian's python3-openpyxl
        sheet = openpyxl.load_workbook(os.path.join(downloads, name), read_only=True).active
        cells = [[("" if v is None else str(v)) for v in row] for row in sheet.iter_rows(values_only=True)]
        header = next(i for i, row in enumerate(cells) if "Adı Soyadı" in row)
        column = cells[header].index("Adı Soyadı")
        names = [row[column] for row in cells[header + 1:] if any(row)]
        self.assertEqual(len(names), len(shown))
        for written, row in zip(names, shown):
            self.assertIn(written, row)
        self.assertIsNone(host.process.poll())

    def test_sign_in_sign_out_two_factor_and_a_kept_session(self):
        home = self.new_home("journey")
        host = self.start(home)
        # The guided tour would cover the dashboard; it is not what this test is about.
        self.tour_seen(host)

        self.sign_in(host, ADMIN)
        self.wait_for_route(host, "/dashboard")
        host.wait_until("return document.body.innerText.includes('Kelvora Demo Koleji - Merkez Şube')", 20)
        self.assertEqual(host.run("return JSON.parse(localStorage.getItem('kelvora.session.v1')).user.email"), ADMIN)
        save_shot(host, "dashboard-yonetici")

        self.press(host, "button[data-tour='topbar-user']", "Kullanıcı menüsü")
        self.press(host, "[role=menuitem]", "Çıkış")
        self.wait_for_route(host, "/auth/login")
        self.assertIsNone(host.run("return localStorage.getItem('kelvora.session.v1')"))

        self.sign_in(host, TWO_FACTOR)
        self.wait_for_route(host, "/auth/two-factor")
        self.assertIsNone(host.run("return localStorage.getItem('kelvora.session.v1')"))
        code = self.services.latest_code(TWO_FACTOR)
        # Typing into the first cell fills the cells one after another.
        self.type(host, "//input[@aria-label='Doğrulama Kodu, 1. hane']", code)
        self.click(host, "//button[normalize-space()='Devam Et']")
        self.wait_for_route(host, "/dashboard")
        self.assertEqual(host.run("return JSON.parse(localStorage.getItem('kelvora.session.v1')).user.email"),
                         TWO_FACTOR)

        again = self.restart(host, home)
        self.assertEqual(again.run("return location.hash"), "#/dashboard")
        self.assertEqual(again.run("return JSON.parse(localStorage.getItem('kelvora.session.v1')).user.email"),
                         TWO_FACTOR)
        again.wait_until("return document.body.innerText.includes('Kelvora Demo Koleji')", 20)
        save_shot(again, "dashboard-iki-adim-yeniden")

    def test_the_registration_and_contract_printouts_print_as_laid_out_pages(self):
        signed = self.services.call("POST", "/auth/login", {"email": ADMIN, "password": self.services.passwords[ADMIN]})
        token, company = signed["tokens"]["access"]["token"], signed["user"]["company_id"]
        # The institution's stamp and contract text, as the contract text page stores them.
        boundary = "kelvora-stamp"
        form = (("--%s\r\nContent-Disposition: form-data; name=\"stamp\"; filename=\"kase.png\"\r\n"
                 "Content-Type: image/png\r\n\r\n" % boundary).encode() + stamp_png() +
                ("\r\n--%s--\r\n" % boundary).encode())
        self.services.call("POST", "/company/stamp/create-update", form, token,
                           "multipart/form-data; boundary=" + boundary)
        # Long enough to carry the contract over to a second page.
        articles = "".join("<p>Madde %d: Kurum, öğrenciye dönem boyunca eğitim verir; veli, taksitleri ödeme gününde"
                           " öder ve adres, telefon ya da e-posta değişikliklerini kuruma yazılı olarak bildirir.</p>"
                           % number for number in range(1, 31))
        self.services.call("POST", "/registration/agreement/create-update",
                           {"agreement": articles, "registration_agreement_id": company}, token)
        listed = self.services.call("GET", "/registration/certain/list?id=%d&limit=1" % company, token=token)
        student = listed["results"][0]
        record = self.services.call("GET", "/registration/detail?company_id=%d&student_id=%d"
                                    % (company, student["id"]), token=token)

        home = self.new_home("print")
        folder = os.path.join(home, "prints")
        os.makedirs(folder)
        host = self.start(home, args=("--print-to-folder", folder))
        self.tour_seen(host)
        self.sign_in(host, ADMIN)
        self.wait_for_route(host, "/dashboard")
        host.run("location.hash = arguments[0]", "#/applications/registration/detail/%d" % student["id"])
        host.wait_until("return [...document.querySelectorAll('h1')].some(h => h.textContent.trim() === %s)"
                        % json.dumps(record["name_lastname"]), 20)
        # The contract text is loaded (it prints inside the contract).
        host.wait_until("return !!document.querySelector('[data-print-area]') &&"
                        " document.body.textContent.includes('Madde 30:')", 20)

        printed = {}
        for number, button in ((1, "Yazdır"), (2, "Sözleşme")):
            self.press(host, "button", button)
            path = os.path.join(folder, "print-%d.pdf" % number)
            deadline = time.monotonic() + 60
            while not os.path.exists(path):
                self.assertLess(time.monotonic(), deadline, "nothing was printed for %s (%s): %s"
                                % (button, os.listdir(folder), host.stderr_text()[-2000:]))
                self.assertIsNone(host.process.poll(), host.stderr_text())
                time.sleep(0.1)
            # The page is itself again once printing is over.
            host.wait_until("return !document.getElementById('kelvora-print-root')", 70)
            printed[button] = path

        # The host's own print command prints the page as the window shows it, to the next file.
        self.assertEqual(host.invoke("plugin:webview|print"), {"ok": None})
        screen = os.path.join(folder, "print-3.pdf")
        deadline = time.monotonic() + 60
        while not os.path.exists(screen):
            self.assertLess(time.monotonic(), deadline, "the print command printed nothing: " + host.stderr_text())
            time.sleep(0.1)

        def text_of(path, page=None):
            pages = ["-f", str(page), "-l", str(page)] if page else []
            return subprocess.run(["pdftotext", "-layout", *pages, path, "-"], capture_output=True, text=True,
                                  check=True, timeout=30).stdout

        def pages_of(path):
            info = subprocess.run(["pdfinfo", path], capture_output=True, text=True, check=True, timeout=30).stdout
            return int(next(line.split()[1] for line in info.splitlines() if line.startswith("Pages:")))

        def lines_with(text, *words):
            """The lines holding the words one after another: labels and values side by side in a grid."""
            def in_order(line):
                position = 0
                for word in words:
                    position = line.find(word, position)
                    if position < 0:
                        return False
                    position += len(word)
                return True
            return [line for line in text.splitlines() if in_order(line)]

        name, parent = record["name_lastname"], record["parent_name_lastname"]
        registration = text_of(printed["Yazdır"])
        with self.subTest("registration printout"):
            self.assertEqual(pages_of(printed["Yazdır"]), 1)
            self.assertIn("Kelvora Demo Koleji", registration)
            self.assertTrue(lines_with(registration, name, "Aktif Hesab"), registration)
            # The four amounts in boxes side by side.
            self.assertTrue(lines_with(registration, "Kayıt Ücreti", "Ödenen Ücret", "Kalan Ücret", "Ödenen Yüzde"),
                            registration)
            self.assertIn("Kayıt Detayları", registration)
            self.assertTrue(lines_with(registration, "T.C. Kimlik", record["identity"]), registration)
            self.assertNotIn("İlk Taksit Ödeme Tarihi", registration)
            # The screen is not printed around it.
            self.assertNotIn("Kayıt sekmeleri", registration)
            self.assertNotIn("Sözleşme", registration)

        contract = text_of(printed["Sözleşme"])
        with self.subTest("contract printout"):
            self.assertEqual(pages_of(printed["Sözleşme"]), 2)
            self.assertIn("Kelvora Demo Koleji", contract)
            # The two parties side by side in the grid, each label beside its value.
            self.assertTrue(lines_with(contract, "Öğrenci Bilgileri", "Veli Bilgileri"), contract)
            self.assertTrue(lines_with(contract, "T.C. Kimlik Numarası:", record["identity"],
                                       "T.C. Kimlik Numarası:"), contract)
            self.assertTrue(lines_with(contract, "Adı Soyad:", name, "Adı Soyad:", parent), contract)
            self.assertIn("Kayıt Bilgileri", contract)
            self.assertTrue(lines_with(contract, "Kayıt Ücreti:", "₺"), contract)
            self.assertTrue(lines_with(contract, "Veli Adı ve Soyadı:", "Firma Kaşe ve İmza:"), contract)
            for number in (1, 30):
                self.assertIn("Madde %d: Kurum" % number, contract)
            self.assertTrue(lines_with(contract, "KAYIT OLACAK ÖĞRENCİNİN;", "Velinin;"), contract)
            self.assertTrue(lines_with(contract, "KURS MERKEZİ (YETKİLİ KİŞİ)", "VELİ"), contract)
            # The institution's stamp and signature side by side, and the parent's signature.
            self.assertTrue(lines_with(contract, "KAŞE", "İMZA"), contract)
            self.assertEqual(contract.count("İMZA"), 2, contract)
            self.assertTrue(lines_with(contract, "Adı Soyadı :", parent), contract)
        with self.subTest("contract sections kept whole across the page break"):
            pages = [text_of(printed["Sözleşme"], page) for page in (1, 2)]
            for first, last in (("Öğrenci Bilgileri", "Sınıfı:"), ("KAYIT OLACAK ÖĞRENCİNİN;", "Doğum Tarihi:"),
                                ("KURS MERKEZİ (YETKİLİ KİŞİ)", "Adı Soyadı : " + parent)):
                [page] = [page for page in pages if first in page]
                self.assertIn(last, page)

        with self.subTest("the print command"):
            self.assertIn("Kayıt Detayları", text_of(screen))
            self.assertIn("Sözleşme", text_of(screen))

        # The pages as pictures, for looking at (KELVORA_SHOTS_DIR).
        shots = os.environ.get("KELVORA_SHOTS_DIR")
        if shots:
            os.makedirs(shots, exist_ok=True)
            for button, prefix in (("Yazdır", "kayit-ciktisi"), ("Sözleşme", "sozlesme-ciktisi")):
                shutil.copy(printed[button], os.path.join(shots, prefix + ".pdf"))
                subprocess.run(["pdftoppm", "-png", "-r", "80", printed[button], os.path.join(shots, prefix)],
                               check=True, timeout=60)
        self.assertIsNone(host.process.poll())


def stamp_png(width=180, height=90):
    """A small stamp picture: a blue frame around a lighter field."""
    rows = b""
    for y in range(height):
        rows += b"\x00"
        for x in range(width):
            edge = min(x, y, width - 1 - x, height - 1 - y) < 6
            rows += bytes((20, 60, 170) if edge else (225, 232, 250))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def save_shot(host, name):
    """Keeps a screenshot when KELVORA_SHOTS_DIR names a folder (for looking at, not for asserting)."""
    folder = os.environ.get("KELVORA_SHOTS_DIR")
    if folder:
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, name + ".png"), "wb") as f:
            f.write(base64.b64decode(host.call("GET", "/screenshot")))


if __name__ == "__main__":
    BINARY, SERVICES, CLOSE_WINDOW = sys.argv[1:4]
    del sys.argv[1:4]
    unittest.main(verbosity=2)
