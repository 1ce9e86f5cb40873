// The finance report over real HTTPS with real SQLite, on the seeded institution after a random sequence of
// a few hundred payments, edits and deletes: every tab agrees with the debt inquiry, the end-of-day report
// and the other tabs, to the kuruş.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { FINANCE, startServices } from "./support.mjs";

let s;
let auth;
let company;
let students;
const touched = new Set();

const turkeyDay = (offsetDays = 0) =>
  new Date(Date.now() + 3 * 3600e3 + offsetDays * 86400e3)
    .toISOString()
    .slice(0, 10);
const kurus = (lira) => Math.round(Number(lira) * 100);
const sum = (values) => values.reduce((a, b) => a + kurus(b), 0);

// A small deterministic generator, so a failure can be replayed.
function random(seed) {
  let state = seed >>> 0;
  return (n) => {
    state = (state * 1664525 + 1013904223) >>> 0;
    return state % n;
  };
}

const get = async (path, query = {}) => {
  const params = new URLSearchParams({ company_id: company, ...query });
  const res = await s.api.get(`${path}?${params}`, auth);
  return res;
};
const report = async (path, query) => {
  const res = await get(path, query);
  assert.equal(res.status, 200, `${path}: ${JSON.stringify(res.data)}`);
  return res.data;
};
const FIRST = "2000-01-01";

before(async () => {
  s = await startServices();
  const session = await s.login(FINANCE);
  auth = s.auth(session);
  company = session.user.company_id;
  students = (
    await report("/registration/certain/list", {
      id: company,
      page: 1,
      limit: 1500,
    })
  ).results;
  const methods = (await report("/paymentmethod/list")).filter(
    (m) => m.is_cash || m.is_bank,
  );
  const cashes = (await report("/cashes/list")).map((c) => c.unique_id);
  const banks = (await report("/banks/list")).map((b) => b.unique_id);
  const pick = random(20261221);
  const chosen = students.slice(0, 40);
  const made = [];
  const body = (student) => {
    const method = methods[pick(methods.length)];
    return {
      registration_id: student.id,
      payment_method_id: method.id,
      transaction_date: turkeyDay(-pick(120)),
      payment_note: "Rapor ödemesi",
      expiration_date: "",
      bank_id: method.is_bank ? banks[pick(banks.length)] : null,
      cash_id: method.is_bank ? null : cashes[pick(cashes.length)],
      price: (1 + pick(900000) / 100).toFixed(2),
      selectedInstallments: [],
      differentPrice: true,
      invoicePermission: false,
      payment_id: company,
    };
  };
  for (let step = 0; step < 320; step += 1) {
    const roll = pick(10);
    if (roll < 8 || made.length === 0) {
      const student = chosen[pick(chosen.length)];
      const res = await s.api.post("/payments/create", body(student), auth);
      assert.equal(res.status, 200, JSON.stringify(res.data));
      made.push({ id: res.data.id, student });
      touched.add(student.id);
    } else if (roll === 8) {
      const [payment] = made.splice(pick(made.length), 1);
      const res = await s.api.post(
        "/payments/delete",
        { id: payment.id, payment_id: company },
        auth,
      );
      assert.equal(res.status, 200, JSON.stringify(res.data));
    } else {
      const payment = made[pick(made.length)];
      const res = await s.api.post(
        "/payments/update",
        { ...body(payment.student), id: payment.id },
        auth,
      );
      assert.equal(res.status, 200, JSON.stringify(res.data));
    }
  }
});

after(() => s.stop());

const inquiry = async (id) =>
  (
    await s.api.post(
      "/payments/debt/inquiry",
      { registration_id: id, payment_id: company },
      auth,
    )
  ).data.results;

describe("the finance report against the debt inquiry and the journal", () => {
  let general;
  let debtors;

  before(async () => {
    general = [];
    for (let page = 1; ; page += 1) {
      const rows = await report("/report/finance/list", {
        page,
        limit: 50,
        periods: "",
      });
      general.push(...rows);
      if (rows.length < 50) break;
    }
    debtors = await report("/report/finance/debtor-students", {
      min_debt: "",
    });
  });

  test("the general tab lists every definite student; paid and remaining agree with the inquiry", async () => {
    assert.ok(students.length > 10);
    assert.deepEqual(
      general.map((row) => row.id).sort((a, b) => a - b),
      students.map((row) => row.id).sort((a, b) => a - b),
    );
    const byId = new Map(general.map((row) => [row.id, row]));
    const debtorById = new Map(debtors.results.map((row) => [row.id, row]));
    for (const id of touched) {
      const row = byId.get(id);
      const debt = await inquiry(id);
      const paid = sum(row.payments.map((p) => p.price));
      assert.equal(paid, kurus(debt.total_amount_paid), `student ${id}`);
      assert.equal(
        Math.max(kurus(row.registration_fee) - paid, 0),
        kurus(debt.remaining_debt),
      );
      const debtor = debtorById.get(id);
      if (kurus(debt.remaining_debt) > 0) {
        assert.equal(kurus(debtor.remaining_debt), kurus(debt.remaining_debt));
        assert.equal(kurus(debtor.total_paid), paid);
      } else {
        assert.equal(debtor, undefined, `student ${id} paid in full`);
      }
    }
  });

  test("the debtors' summary adds up its rows, and the minimum filters them", async () => {
    const total = sum(debtors.results.map((row) => row.remaining_debt));
    assert.equal(kurus(debtors.summary.totalDebt), total);
    assert.equal(debtors.summary.totalDebtors, debtors.results.length);
    assert.ok(
      Math.abs(
        kurus(debtors.summary.avgDebt) * debtors.results.length - total,
      ) <= debtors.results.length,
    );
    const remaining = debtors.results.map((row) => kurus(row.remaining_debt));
    const threshold = remaining[Math.floor(remaining.length / 2)] / 100;
    const filtered = await report("/report/finance/debtor-students", {
      min_debt: threshold,
    });
    assert.deepEqual(
      filtered.results.map((row) => row.id),
      debtors.results
        .filter((row) => kurus(row.remaining_debt) >= kurus(threshold))
        .map((row) => row.id),
    );
  });

  test("dated tabs, the class summary and the end-of-day report count the same money", async () => {
    const today = turkeyDay();
    const range = { start_date: FIRST, end_date: today };
    const byDate = await report("/report/payments/by-date", {
      ...range,
      class_id: "",
      branch_id: "",
    });
    const collected = sum(byDate.map((row) => row.price));
    const allPaid = sum(
      general.flatMap((row) => row.payments.map((p) => p.price)),
    );
    assert.equal(collected, allPaid);

    const summary = await report("/report/finance/class-branch-summary", range);
    assert.equal(kurus(summary.summary.totalCollected), collected);
    assert.equal(
      kurus(summary.summary.totalAmount),
      sum(general.map((row) => row.registration_fee ?? 0)),
    );
    assert.equal(
      kurus(summary.summary.totalRemaining),
      kurus(debtors.summary.totalDebt),
    );
    assert.equal(
      sum(summary.results.map((row) => row.total_collected)),
      collected,
    );
    assert.equal(
      summary.results.reduce((a, row) => a + row.student_count, 0),
      students.length,
    );
    for (const row of summary.results) {
      const rate = kurus(row.total_amount)
        ? (kurus(row.total_collected) / kurus(row.total_amount)) * 100
        : 0;
      assert.ok(Math.abs(row.collection_rate - rate) < 0.01);
    }

    const types = await report("/report/finance/payment-types", range);
    assert.equal(kurus(types.summary.totalAmount), collected);
    assert.equal(types.summary.totalPayments, byDate.length);
    assert.equal(sum(types.results.map((row) => row.total_amount)), collected);
    assert.ok(
      Math.abs(types.results.reduce((a, row) => a + row.percentage, 0) - 100) <
        0.1,
    );

    const endOfDay = (
      await s.api.post(
        "/payments/end-of-day-report",
        { company_id: company, ...range },
        auth,
      )
    ).data[0];
    assert.equal(
      sum(
        endOfDay.incomeReport
          .filter((line) => line.type === "Öğrenci Ödemesi")
          .map((line) => line.price),
      ),
      collected,
    );
  });

  test("months and split ranges add up to the whole; a class filter keeps its class", async () => {
    const today = turkeyDay();
    const year = Number(today.slice(0, 4));
    let monthly = 0;
    let count = 0;
    for (const y of [year - 1, year]) {
      const months = await report("/report/finance/monthly-collection", {
        year: y,
      });
      assert.deepEqual(
        months.results.map((row) => row.month_name),
        [
          "Ocak",
          "Şubat",
          "Mart",
          "Nisan",
          "Mayıs",
          "Haziran",
          "Temmuz",
          "Ağustos",
          "Eylül",
          "Ekim",
          "Kasım",
          "Aralık",
        ],
      );
      assert.equal(
        sum(months.results.map((row) => row.total_amount)),
        kurus(months.summary.totalAmount),
      );
      assert.equal(
        kurus(months.summary.avgMonthly),
        Math.round(kurus(months.summary.totalAmount) / 12),
      );
      monthly += kurus(months.summary.totalAmount);
      count += months.summary.totalPayments;
    }
    const all = await report("/report/payments/by-date", {
      start_date: `${year - 1}-01-01`,
      end_date: today,
    });
    assert.equal(monthly, sum(all.map((row) => row.price)));
    assert.equal(count, all.length);

    const middle = turkeyDay(-60);
    const dayAfter = turkeyDay(-59);
    const first = await report("/report/payments/by-date", {
      start_date: FIRST,
      end_date: middle,
    });
    const second = await report("/report/payments/by-date", {
      start_date: dayAfter,
      end_date: today,
    });
    assert.ok(first.every((row) => row.transaction_date <= middle));
    assert.ok(second.every((row) => row.transaction_date >= dayAfter));
    assert.equal(first.length + second.length, all.length);

    const cls = students.find((row) => touched.has(row.id)).classes;
    const ofClass = await report("/report/payments/by-date", {
      start_date: FIRST,
      end_date: today,
      class_id: cls.id,
    });
    assert.ok(ofClass.length > 0);
    assert.ok(ofClass.every((row) => row.class_info.name === cls.name));
  });

  test("a dated tab needs both dates in order", async () => {
    for (const path of [
      "/report/payments/by-date",
      "/report/finance/class-branch-summary",
      "/report/finance/payment-types",
    ]) {
      for (const [query, message] of [
        [
          { start_date: FIRST, end_date: "" },
          "Lütfen başlangıç ve bitiş tarihlerini seçin",
        ],
        [
          { start_date: "", end_date: FIRST },
          "Lütfen başlangıç ve bitiş tarihlerini seçin",
        ],
        [
          { start_date: turkeyDay(), end_date: FIRST },
          "Başlangıç tarihi, bitiş tarihinden büyük olamaz",
        ],
      ]) {
        const res = await get(path, query);
        assert.equal(res.status, 400, path);
        assert.equal(res.data.message, message);
      }
    }
  });
});
