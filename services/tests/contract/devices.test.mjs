// Card readers over the wire: the device simulator as the panel and the
// main API meet it (preflight, commands, failing and unplugged devices, card
// definition by a tap) and the detailed report read back by openpyxl.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { request } from "node:http";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { DeviceSimulator } from "../tools/device-simulator.mjs";
import { ADMIN, startServices } from "./support.mjs";

// Plain HTTP to the device, as the panel's second client does.
function deviceCall(port, method, path, headers = {}, body = "") {
  return new Promise((resolve, reject) => {
    const req = request(
      { host: "127.0.0.1", port, method, path, headers, agent: false },
      (res) => {
        let text = "";
        res.on("data", (c) => (text += c));
        res.on("end", () =>
          resolve({ status: res.statusCode, headers: res.headers, text }),
        );
      },
    );
    req.on("error", reject);
    req.end(body);
  });
}

describe("card readers", () => {
  let s;
  let sim;
  let auth;
  let company;
  let device;

  before(async () => {
    s = await startServices({ args: ["--seed-students", "40"] });
    const login = await s.login(ADMIN);
    auth = s.auth(login);
    company = login.user.company_id;
    const list = await s.api.get("/products/devices/list", {
      params: { company_id: company, page: 1, limit: 10 },
      ...auth,
    });
    assert.equal(list.status, 200);
    device = list.data.results[0];
    sim = await new DeviceSimulator({
      api: s.apiUrl,
      ca: s.ca,
      chipId: device.product.unique_key,
    }).start();
  });

  after(async () => {
    await sim?.stop();
    await s?.stop();
  });

  test("answers the preflight and the commands, fails and stops on command", async () => {
    const preflight = await deviceCall(
      sim.port,
      "OPTIONS",
      "/rfid/device/restart",
      {
        Origin: "kelvora://app",
        "Access-Control-Request-Method": "POST",
        "Access-Control-Request-Headers":
          "content-type,access-control-allow-origin,access-control-allow-methods",
      },
    );
    assert.equal(preflight.status, 204);
    assert.equal(preflight.headers["access-control-allow-origin"], "*");
    assert.match(
      preflight.headers["access-control-allow-headers"],
      /access-control-allow-methods/,
    );
    assert.match(preflight.headers["access-control-allow-methods"], /POST/);

    const post = (action) =>
      deviceCall(
        sim.port,
        "POST",
        `/rfid/device/${action}`,
        { "Content-Type": "application/json" },
        "{}",
      );
    for (const action of ["update", "restart", "reset-internet"]) {
      const answer = await post(action);
      assert.equal(answer.status, 200);
      assert.equal(JSON.parse(answer.text).status, "OK", action);
    }
    sim.failing = true;
    assert.equal(JSON.parse((await post("update")).text).status, "ERROR");
    sim.failing = false;

    const port = sim.port;
    await sim.unplug();
    await assert.rejects(post("restart"), /ECONNREFUSED/);
    await sim.plugIn();
    assert.equal(sim.port, port, "back on the same address");
    assert.equal(JSON.parse((await post("restart")).text).status, "OK");
  });

  test("defines a card to a student by a tap, then records its readings", async () => {
    const students = (
      await s.api.get("/esp8266/company/registration/list", {
        params: { company_id: company },
        ...auth,
      })
    ).data;
    const student = students[3];
    const identified = await s.api.post(
      "/products/card-identification",
      {
        product_id: device.product_id,
        registration_id: student.id,
        name_lastname: student.name_lastname,
        company_id: company,
      },
      auth,
    );
    assert.equal(identified.status, 200, JSON.stringify(identified.data));
    assert.equal(
      identified.data.mdns_name,
      sim.mdnsName,
      "the name the device announced",
    );

    // The card-reading page shows a name with "&" and "#" whole when the values are encoded.
    const page = await deviceCall(
      sim.port,
      "GET",
      `/?id=${student.id}&employee_id=undefined&name_lastname=${encodeURIComponent("Ayşe & Can #2")}`,
    );
    assert.match(page.text, /Ayşe &amp; Can #2/);

    const defined = await sim.tap("04-7A-21-9C");
    assert.equal(defined.status, 200);
    assert.equal(defined.data.mode, "defined");
    const reading = await sim.tap("047a219c");
    assert.equal(reading.data.mode, "reading");
    assert.equal(reading.data.name_lastname, student.name_lastname);

    const history = await s.api.get("/products/devices/detail/list", {
      params: {
        company_id: company,
        page: 1,
        limit: 10,
        sortBy: "desc",
        chip_id: device.product.unique_key,
        id: device.product_id,
        registration_id: student.id,
      },
      ...auth,
    });
    assert.equal(history.data.results.students.count, 1);
    assert.equal(
      history.data.results.students.records[0].card_info.unique_key,
      "047A219C",
    );
    assert.ok(
      history.data.results.employees.count > 0,
      "the student filter leaves the staff tab whole",
    );
  });

  test("writes the detailed report as a workbook that openpyxl reads", async () => {
    const today = new Date(Date.now() + 3 * 3600 * 1000)
      .toISOString()
      .slice(0, 10);
    const weekAgo = new Date(Date.now() - 8 * 24 * 3600 * 1000)
      .toISOString()
      .slice(0, 10);
    const answer = await s.api.post(
      "/products/devices/detailed-report",
      {
        company_id: company,
        chip_id: device.product.unique_key,
        start_date: weekAgo,
        end_date: today,
      },
      { ...auth, responseType: "arraybuffer" },
    );
    assert.equal(answer.status, 200);
    assert.match(answer.headers["content-type"], /spreadsheetml/);
    const dir = mkdtempSync(join(tmpdir(), "kelvora-report-"));
    try {
      const file = join(dir, "rapor.xlsx");
      writeFileSync(file, Buffer.from(answer.data));
      const read = JSON.parse(
        execFileSync("/usr/bin/python3", [
          "-c",
          "import json, sys, openpyxl\nws = openpyxl.load_workbook(sys.argv[1]).active\n" +
            'print(json.dumps({"title": ws.title, "rows": [[c for c in r] for r in ws.iter_rows(values_only=True)]}))',
          file,
        ]).toString(),
      );
      assert.equal(read.title, "Kart Okutma Raporu");
      assert.deepEqual(read.rows[0], [
        "Adı Soyadı",
        "Kişi Türü",
        "Kart Seri Numarası",
        "Kart Tipi",
        "Cihaz",
        "Kart Okutma Tarihi",
      ]);
      // A week of seeded readings of four cards, and the reading of the card defined above.
      assert.ok(read.rows.length >= 1 + 28, `${read.rows.length} rows`);
      assert.ok(read.rows.some((row) => row[1] === "Personel"));
      for (const row of read.rows.slice(1))
        assert.match(row[5], /^\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d$/);

      const refused = await s.api.post(
        "/products/devices/detailed-report",
        {
          company_id: company,
          chip_id: device.product.unique_key,
          start_date: today,
          end_date: weekAgo,
        },
        auth,
      );
      assert.equal(refused.status, 400);
      assert.equal(
        refused.data.message,
        "Başlangıç tarihi bitiş tarihinden sonra olamaz",
      );
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  });
});
