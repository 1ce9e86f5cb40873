"""The real host under Xvfb reaching a card reader on the local network: the
page may open plain-http connections to multicast-DNS names (*.local) and to
nothing else. The device simulator stands in for the reader; it also serves as
the HTTP proxy of the host's network process, which is how its .local name
resolves here without a multicast-DNS responder.
Run: xvfb-run -a python3 device_in_host_test.py <kelvora> <kelvora-services>
[unittest arguments]; ctest does."""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import panel_in_host_test as panel_host  # noqa: E402

BINARY = SERVICES = None
ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
SIMULATOR = os.path.join(ROOT, "services", "tests", "tools", "device-simulator.mjs")
DEVICE_NAME = "kelvora-kapi-1.local"

# Posts as the device commands do and records every policy refusal of the page.
FETCH = """const done = arguments[arguments.length - 1];
const refused = [];
// Connections only: the panel starting meanwhile may probe for eval (refused too, and harmless).
const listener = (event) => {
  if (event.effectiveDirective === 'connect-src') refused.push(event.blockedURI + ' ' + event.violatedDirective);
};
document.addEventListener('securitypolicyviolation', listener);
fetch(arguments[0], {method: 'POST', body: '{}', headers: {'Content-Type': 'application/json',
    'Access-Control-Allow-Origin': '*', 'Access-Control-Allow-Methods': 'GET,PUT,POST,DELETE,PATCH,OPTIONS'}})
  .then((r) => r.json()).then((body) => ({answer: body}), (e) => ({error: String(e)}))
  .then((result) => setTimeout(() => {
    document.removeEventListener('securitypolicyviolation', listener);
    done(JSON.stringify({...result, refused}));
  }, 200));"""


class DeviceInHostTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not SERVICES or not os.access(SERVICES, os.X_OK):
            raise unittest.SkipTest("the local services binary is missing (%s); build kelvora-services" % SERVICES)
        if not shutil.which("node"):
            raise unittest.SkipTest("node is missing; the device simulator needs it")
        # Ports of their own: the page never calls the services here, only the simulator does.
        panel_host.API_PORT, panel_host.OMR_PORT, panel_host.SITE_PORT = (harness.free_port() for _ in range(3))
        cls.folder = tempfile.mkdtemp(prefix="kelvora-device-host-")
        cls.services = panel_host.Services(SERVICES, cls.folder)
        cls.simulator = subprocess.Popen(
            ["node", SIMULATOR, "--api", "https://127.0.0.1:%d/v1" % panel_host.API_PORT, "--ca", cls.services.ca,
             "--chip-id", "3C71BF4A2D10", "--name", DEVICE_NAME],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, preexec_fn=panel_host.die_with_parent)
        line = cls.simulator.stdout.readline().decode()
        if not line.startswith("ready "):
            cls.tearDownClass()
            raise RuntimeError("the device simulator did not start: " + line)
        ready = json.loads(line.split(" ", 1)[1])
        cls.port, cls.control = ready["port"], ready["controlPort"]

    @classmethod
    def tearDownClass(cls):
        cls.simulator.kill()
        cls.simulator.wait()
        cls.services.close()
        shutil.rmtree(cls.folder, ignore_errors=True)

    def state(self):
        with urllib.request.urlopen("http://127.0.0.1:%d/state" % self.control, timeout=10) as response:
            return json.loads(response.read())

    def test_reaches_a_device_by_its_local_name_and_nothing_else_over_plain_http(self):
        home = os.path.join(self.folder, "home")
        os.makedirs(os.path.join(home, "Downloads"))
        proxy = "http://127.0.0.1:%d" % self.port
        host = harness.Host(BINARY, home, ("--local-ca", self.services.ca),
                            env={"http_proxy": proxy, "HTTP_PROXY": proxy, "no_proxy": "127.0.0.1,localhost"})
        self.addCleanup(host.close)
        host.wait_until("return document.readyState === 'complete'", 20)
        self.assertTrue(host.run("return location.protocol") == "kelvora:")

        reached = json.loads(host.run_async(FETCH, "http://%s:%d/rfid/device/restart" % (DEVICE_NAME, self.port)))
        self.assertEqual(reached.get("answer", {}).get("status"), "OK", reached)
        self.assertEqual(reached["refused"], [])
        self.assertIn("restart", self.state()["commands"])

        # A plain-http address that is not a .local name is refused by the policy, even on this machine.
        for address in ("http://127.0.0.1:%d/rfid/device/update" % self.port,
                        "http://kelvora-kapi-1.example:%d/rfid/device/update" % self.port):
            refused = json.loads(host.run_async(FETCH, address))
            self.assertIn("error", refused, address)
            self.assertTrue(any("connect-src" in entry for entry in refused["refused"]), refused)
        self.assertNotIn("update", self.state()["commands"])


if __name__ == "__main__":
    BINARY, SERVICES = sys.argv[1:3]
    del sys.argv[1:3]
    unittest.main(verbosity=2)
