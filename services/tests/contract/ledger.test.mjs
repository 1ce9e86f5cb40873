// The money journal over real HTTPS: a process killed in the middle of a burst of transfers keeps every
// transfer it had answered, and the start-up check finds the journal consistent afterwards.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { rmSync } from "node:fs";
import { test } from "node:test";
import { binary, FINANCE, startServices } from "./support.mjs";

function checkLedger(dir) {
  return spawnSync(binary, ["--data", dir, "--check-ledger"], {
    encoding: "utf8",
  });
}

test("answered transfers survive SIGKILL and the journal stays consistent", async () => {
  const s = await startServices();
  const session = await s.login(FINANCE);
  const auth = s.auth(session);
  const companyId = session.user.company_id;
  const cashes = (await s.api.get(`/cashes/list?company_id=${companyId}`, auth))
    .data;
  const banks = (await s.api.get(`/banks/list?company_id=${companyId}`, auth))
    .data;
  const [cash] = cashes;
  const [bank] = banks;
  const answered = [];
  let stop = false;
  const lane = async (n) => {
    for (let i = 0; !stop; i++) {
      const out = (n + i) % 2 === 0;
      const price = `${n + 1}.${String(i % 100).padStart(2, "0")}`;
      try {
        const res = await s.api.post(
          "/transfers/create",
          {
            source: out ? "kasa" : "banka",
            source_id: out ? cash.unique_id : bank.unique_id,
            target: out ? "banka" : "kasa",
            target_id: out ? bank.unique_id : cash.unique_id,
            price,
            description: `hat ${n} sıra ${i}`,
            company_id: companyId,
          },
          auth,
        );
        if (res.status === 200) answered.push({ id: res.data.id, out, price });
      } catch {
        return; // the process is gone
      }
    }
  };
  const lanes = Array.from({ length: 8 }, (_, n) => lane(n));
  await new Promise((r) => setTimeout(r, 700));
  const killed = s.kill();
  stop = true;
  await killed;
  await Promise.all(lanes);
  assert.ok(
    answered.length > 20,
    `only ${answered.length} transfers before the kill`,
  );

  const check = checkLedger(s.dir);
  assert.equal(check.status, 0, check.stdout + check.stderr);
  assert.match(check.stdout, /tutarlı/);

  const again = await startServices({ dataDir: s.dir, reset: false });
  try {
    const auth2 = again.auth(await again.login(FINANCE));
    const list = await again.api.get(
      `/transfers/list?company_id=${companyId}&page=1&limit=100000`,
      auth2,
    );
    const stored = new Set(list.data.results.map((row) => row.id));
    const lost = answered.filter((t) => !stored.has(t.id));
    assert.deepEqual(
      lost,
      [],
      `${lost.length} of ${answered.length} answered transfers were lost`,
    );
    // The register's balance is the sum of what it sent and received, in whole kuruş.
    const kurus = (text) => Math.round(Number(text) * 100);
    let expected = 0;
    for (const row of list.data.results) {
      expected +=
        row.source === cash.unique_id ? -kurus(row.price) : kurus(row.price);
    }
    const after = (
      await again.api.get(`/cashes/list?company_id=${companyId}`, auth2)
    ).data;
    assert.equal(
      kurus(after.find((c) => c.unique_id === cash.unique_id).bakiye),
      expected,
    );
  } finally {
    await again.stop({ keepData: true });
    rmSync(s.dir, { recursive: true, force: true });
  }
});

test("the start-up check refuses a journal that no longer matches its records", async () => {
  const s = await startServices();
  const session = await s.login(FINANCE);
  const auth = s.auth(session);
  const companyId = session.user.company_id;
  const [cash] = (await s.api.get(`/cashes/list?company_id=${companyId}`, auth))
    .data;
  const [bank] = (await s.api.get(`/banks/list?company_id=${companyId}`, auth))
    .data;
  const res = await s.api.post(
    "/transfers/create",
    {
      source: "kasa",
      source_id: cash.unique_id,
      target: "banka",
      target_id: bank.unique_id,
      price: "250.50",
      description: "",
      company_id: companyId,
    },
    auth,
  );
  assert.equal(res.status, 200);
  await s.stop({ keepData: true });
  try {
    assert.equal(checkLedger(s.dir).status, 0);
    const edit = spawnSync(
      "sqlite3",
      [
        `${s.dir}/kelvora.db`,
        "UPDATE money_movements SET amount_kurus = 25049 WHERE kind = 'transfer' AND dir = 1",
      ],
      { encoding: "utf8" },
    );
    assert.equal(edit.status, 0, edit.stderr);
    const broken = checkLedger(s.dir);
    assert.equal(broken.status, 3);
    assert.match(broken.stderr, /virman/);
  } finally {
    rmSync(s.dir, { recursive: true, force: true });
  }
});
