// The money journal at 100,000 movements in one institution: posting throughput over HTTPS, a register's
// detail page (record, balance summary and its four ledgers with totals), the end-of-day report for a month,
// and the consistency check of the whole journal (--check-ledger).
import { spawnSync } from "node:child_process";
import { rmSync } from "node:fs";
import { performance } from "node:perf_hooks";
import { binary, FINANCE, startServices } from "../tests/contract/support.mjs";

const target = Number(process.argv[2] ?? 100_000);
const lanes = 16;
const s = await startServices();
try {
  const session = await s.login(FINANCE);
  const auth = s.auth(session);
  const company = session.user.company_id;
  const api = s.api;
  const cashes = (await api.get(`/cashes/list?company_id=${company}`, auth))
    .data;
  const banks = (await api.get(`/banks/list?company_id=${company}`, auth)).data;
  const types = (
    await api.get(`/incomeExpenses/type/list?company_id=${company}`, auth)
  ).data;
  const accounts = [...cashes, ...banks];

  // Two thirds of the rows from entries (one movement each) spread over the year, a third from transfers (two).
  let rows = 0;
  let calls = 0;
  let refused = 0;
  const started = performance.now();
  const next = (i) => {
    if (i % 4 === 3) {
      const from = accounts[i % accounts.length];
      const to = accounts[(i + 1) % accounts.length];
      return {
        path: "/transfers/create",
        rows: 2,
        body: {
          source: from.unique_id.startsWith("B-") ? "banka" : "kasa",
          source_id: from.unique_id,
          target: to.unique_id.startsWith("B-") ? "banka" : "kasa",
          target_id: to.unique_id,
          price: `${(i % 500) + 1}.${String(i % 100).padStart(2, "0")}`,
          description: `virman ${i}`,
          company_id: company,
        },
      };
    }
    const account = accounts[i % accounts.length];
    const bank = account.unique_id.startsWith("B-");
    const day = new Date(Date.UTC(2026, 0, 1) + (i % 354) * 86_400_000)
      .toISOString()
      .slice(0, 10);
    return {
      path: "/incomeExpenses/create",
      rows: 1,
      body: {
        type_id: types[i % types.length].id,
        cash_bank: bank ? "bank" : "cash",
        cash_id: bank ? "" : account.unique_id,
        bank_id: bank ? account.unique_id : "",
        transaction_date: `${day}T${String(8 + (i % 10)).padStart(2, "0")}:15`,
        price: (i % 900) + 10.25,
        description: `kayıt ${i}`,
        company_id: company,
      },
    };
  };
  let index = 0;
  await Promise.all(
    Array.from({ length: lanes }, async () => {
      while (rows < target) {
        const call = next(index++);
        rows += call.rows;
        const res = await api.post(call.path, call.body, auth);
        calls++;
        if (res.status !== 200) refused++;
      }
    }),
  );
  const seconds = (performance.now() - started) / 1000;
  console.log(
    `posting: ${rows} movements in ${calls} calls over ${lanes} connections, ${seconds.toFixed(1)} s: ` +
      `${Math.round(rows / seconds)} movements/s, ${Math.round(calls / seconds)} calls/s${refused ? `, ${refused} refused` : ""}`,
  );

  const median = async (runs, work) => {
    const times = [];
    for (let i = 0; i < runs; i++) {
      const t = performance.now();
      await work();
      times.push(performance.now() - t);
    }
    times.sort((a, b) => a - b);
    return times[Math.floor(times.length / 2)].toFixed(1);
  };
  const cash = cashes[0];
  const ledgers = [
    "cash-transaction",
    "income-expenses",
    "currentaccount_activities",
    "transfers",
  ];
  const detail = await median(20, () =>
    Promise.all([
      api.get(`/cashes/detail?id=${cash.id}&company_id=${company}`, auth),
      ...ledgers.map((kind) =>
        api.get(
          `/cashes/${kind}/detail?page=3&limit=5&id=${cash.id}&company_id=${company}`,
          auth,
        ),
      ),
    ]),
  );
  const count = (
    await api.get(
      `/cashes/income-expenses/detail?page=1&limit=5&id=${cash.id}&company_id=${company}`,
      auth,
    )
  ).data.totalResults;
  console.log(
    `register detail (record, summary, four ledgers with totals; ${count} entries on it): median ${detail} ms`,
  );

  let lines = 0;
  const report = await median(10, async () => {
    const res = await api.post(
      "/payments/end-of-day-report",
      { start_date: "2026-03-01", end_date: "2026-03-31", company_id: company },
      auth,
    );
    lines = res.data[0].incomeReport.length + res.data[0].expenseReport.length;
  });
  console.log(
    `end-of-day report for March (${lines} lines): median ${report} ms`,
  );
  await s.stop({ keepData: true });

  const t = performance.now();
  const check = spawnSync(binary, ["--data", s.dir, "--check-ledger"], {
    encoding: "utf8",
  });
  console.log(
    `consistency check of the whole journal: ${(performance.now() - t).toFixed(0)} ms (start-up included), ` +
      `exit ${check.status}: ${check.stdout.trim()}`,
  );
} finally {
  rmSync(s.dir, { recursive: true, force: true });
}
