// Collections over real HTTPS with real SQLite: how payments spread over a 3 × 1000 plan, what edits and
// deletes re-derive, the calls refused with nothing changed, and the overdue and completed lists. The
// services' stop() runs the journal check, so every step must also leave the journal matching the payments.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { after, before, describe, test } from "node:test";
import { ADMIN, startServices } from "./support.mjs";

let s;
let auth;
let company;
let look;
let nextIdentity = 31000000000;

const turkeyDay = (offsetDays = 0) =>
  new Date(Date.now() + 3 * 3600e3 + offsetDays * 86400e3)
    .toISOString()
    .slice(0, 10);

before(async () => {
  s = await startServices();
  const session = await s.login(ADMIN);
  auth = s.auth(session);
  company = session.user.company_id;
  const get = async (path) =>
    (await s.api.get(`${path}?company_id=${company}`, auth)).data;
  const cls = (await get("/classes/list"))[0];
  const methods = await get("/paymentmethod/list");
  look = {
    cls,
    branch: (await get("/classesBranch/list")).find(
      (b) => b.classes_id === cls.id,
    ),
    period: (await get("/periods/list")).find((p) => p.is_active),
    three: (await get("/paymentinstallment/list")).find(
      (o) => o.number_of_installments === 3,
    ),
    cash: methods.find((m) => m.is_cash),
    bankMethod: methods.find((m) => m.is_bank),
    register: (await get("/cashes/list"))[0].unique_id,
    bank: (await get("/banks/list"))[0].unique_id,
  };
});

after(() => s.stop());

// A definite registration of 3000 lira in three instalments; the first fell due last month.
async function student(name = "Ödeme Öğrencisi") {
  const first = new Date(Date.now() - 20 * 86400e3).toISOString().slice(0, 10);
  const res = await s.api.post(
    "/registration/certain/new/create",
    {
      registration_application_id: company,
      identity: String(nextIdentity++),
      name_lastname: name,
      date_of_birth: "2012-04-05",
      email: "ogrenci@ornek.com.tr",
      phone: "5321234567",
      parent_phone: "5329876543",
      active_period: String(look.period.id),
      class: String(look.cls.id),
      class_branch: String(look.branch.id),
      payment_method: String(look.cash.id),
      payment_installment: String(look.three.id),
      registration_fee: "3000",
      monthly_date: "1",
      installment_maturity_range: "1",
      first_installment_date: first,
      address: "Atatürk Cad. No: 5, Çankaya",
      isUpdate: false,
    },
    auth,
  );
  assert.equal(res.status, 200, JSON.stringify(res.data));
  return res.data[0].id;
}

const plan = async (id) =>
  (
    await s.api.get(
      `/payments/installment/list?company_id=${company}&registration_id=${id}`,
      auth,
    )
  ).data;

const inquiry = async (id) =>
  (
    await s.api.post(
      "/payments/debt/inquiry",
      { registration_id: id, payment_id: company },
      auth,
    )
  ).data.results;

async function balance(key) {
  const path = key.startsWith("B-") ? "/banks/list" : "/cashes/list";
  const rows = (await s.api.get(`${path}?company_id=${company}`, auth)).data;
  return rows.find((row) => row.unique_id === key).bakiye;
}

function payBody(id, rows, price, extra = {}) {
  return {
    registration_id: id,
    payment_method_id: look.cash.id,
    transaction_date: turkeyDay(),
    payment_note: "Taksit ödemesi",
    expiration_date: "",
    bank_id: null,
    cash_id: look.register,
    price,
    selectedInstallments: rows,
    differentPrice: rows.length === 0,
    invoicePermission: false,
    deduct_from_installment: false,
    payment_id: company,
    ...extra,
  };
}

// Pays with the instalment numbers ticked (in the order ticked) against the plan as it stands.
async function pay(id, ticked, price, extra) {
  const rows = await plan(id);
  const selected = ticked.map((n) => rows.find((r) => r.installmentNo === n));
  const res = await s.api.post(
    "/payments/create",
    payBody(id, selected, price, extra),
    auth,
  );
  assert.equal(res.status, 200, JSON.stringify(res.data));
  return res.data.id;
}

const paidOf = async (id) => (await plan(id)).map((r) => r.paidAmount);

describe("allocation over a 3 × 1000 plan", () => {
  const cases = [
    { name: "pay #1", pays: [[[1], 1000]], paid: [1000, 0, 0], credit: 0 },
    {
      name: "400 of #1, then the default 600",
      pays: [
        [[], 400],
        [[1], 600],
      ],
      paid: [1000, 0, 0],
      credit: 0,
    },
    {
      name: "tick #1 and #3",
      pays: [[[1, 3], 2000]],
      paid: [1000, 0, 1000],
      credit: 0,
    },
    {
      name: "ticked #3 before #1, short by 500: the last in plan order is partly paid",
      pays: [[[3, 1], 1500]],
      paid: [1000, 0, 500],
      credit: 0,
    },
    {
      name: "surplus of #1 pays the next unpaid",
      pays: [[[1], 1500]],
      paid: [1000, 500, 0],
      credit: 0,
    },
    {
      name: "3500 leaves a credit of 500",
      pays: [[[], 3500]],
      paid: [1000, 1000, 1000],
      credit: 500,
    },
    {
      name: "a remainder below one lira can be paid",
      pays: [
        [[], "999.50"],
        [[1], "0.50"],
      ],
      paid: [1000, 0, 0],
      credit: 0,
    },
  ];
  for (const c of cases) {
    test(c.name, async () => {
      const id = await student();
      for (const [ticked, price] of c.pays) await pay(id, ticked, price);
      const rows = await plan(id);
      assert.deepEqual(
        rows.map((r) => r.paidAmount),
        c.paid,
      );
      assert.deepEqual(
        rows.map((r) => r.isPay),
        c.paid.map((p) => p === 1000),
      );
      const debt = await inquiry(id);
      const total = c.paid.reduce((a, b) => a + b, 0) + c.credit;
      assert.equal(debt.total_amount_paid, total);
      assert.equal(debt.remaining_debt, Math.max(3000 - total, 0));
      assert.equal(debt.credit, c.credit);
      assert.equal(
        debt.number_of_installments_paid,
        c.paid.filter((p) => p === 1000).length,
      );
    });
  }

  test("the next default after 400 is the 600 left on #1", async () => {
    const id = await student();
    await pay(id, [], 400);
    const first = (await plan(id)).find((r) => !r.isPay);
    assert.equal(first.installmentNo, 1);
    assert.equal(first.remainingAmount, 600);
  });
});

describe("edits and deletes re-derive every figure", () => {
  test("deleting a payment reverts the plan, the inquiry, the register and the lists", async () => {
    const id = await student("Silinecek Ödeme");
    const before = await balance(look.register);
    const paymentId = await pay(id, [1, 2, 3], 3000);
    assert.equal(await balance(look.register), before + 3000);
    assert.ok(await completedHas(id));
    assert.ok(!(await debtors()).some((r) => r.registration_id === id));
    const res = await s.api.post(
      "/payments/delete",
      { id: paymentId, payment_id: company },
      auth,
    );
    assert.equal(res.status, 200, JSON.stringify(res.data));
    assert.deepEqual(await paidOf(id), [0, 0, 0]);
    assert.equal((await inquiry(id)).total_amount_paid, 0);
    assert.equal(await balance(look.register), before);
    assert.ok(!(await completedHas(id)));
    assert.ok((await debtors()).some((r) => r.registration_id === id));
  });

  test("an edit moves the money to another method and account and re-prices the spread", async () => {
    const id = await student();
    const cashBefore = await balance(look.register);
    const bankBefore = await balance(look.bank);
    const paymentId = await pay(id, [1], 1000);
    const stored = (
      await s.api.get(
        `/payments/list?payment_id=${company}&registration_id=${id}`,
        auth,
      )
    ).data.results[0];
    assert.equal(stored.registration.name_lastname, "Ödeme Öğrencisi");
    const res = await s.api.post(
      "/payments/update",
      {
        ...stored,
        payment_method_id: look.bankMethod.id,
        bank_id: look.bank,
        cash_id: null,
        price: 600,
        // Values the client must not set are ignored.
        invoice_number: "FAKE2026",
        is_transfered: true,
        payment_id: company,
      },
      auth,
    );
    assert.equal(res.status, 200, JSON.stringify(res.data));
    assert.equal(await balance(look.register), cashBefore);
    assert.equal(await balance(look.bank), bankBefore + 600);
    assert.deepEqual(await paidOf(id), [600, 0, 0]);
    const again = (
      await s.api.get(
        `/payments/list?payment_id=${company}&registration_id=${id}`,
        auth,
      )
    ).data.results[0];
    assert.equal(again.id, paymentId);
    assert.equal(again.is_transfered, false);
    assert.equal(again.invoice_number, undefined);
  });

  test("a bulk method change moves every selected payment's money", async () => {
    const id = await student();
    const ids = [await pay(id, [1], 1000), await pay(id, [2], 1000)];
    const bankBefore = await balance(look.bank);
    const res = await s.api.post(
      "/payments/bulk-update-method",
      {
        ids,
        payment_method_id: look.bankMethod.id,
        bank_id: look.bank,
        cash_id: null,
        payment_id: company,
      },
      auth,
    );
    assert.equal(res.status, 200, JSON.stringify(res.data));
    assert.equal(res.data.updatedCount, 2);
    assert.equal(await balance(look.bank), bankBefore + 2000);
  });
});

async function debtors() {
  const res = await s.api.get(
    `/payments/debt/list?company_id=${company}&page=1&limit=100000`,
    auth,
  );
  assert.equal(res.status, 200, JSON.stringify(res.data));
  return res.data.results;
}

async function completedHas(id) {
  const res = await s.api.get(
    `/payments/completed/list?company_id=${company}&page=1&limit=100000`,
    auth,
  );
  assert.equal(res.status, 200, JSON.stringify(res.data));
  return res.data.results.some((r) => r.id === id);
}

describe("refused calls change nothing", () => {
  test("bad input: a Turkish 400 and nothing stored", async () => {
    const id = await student();
    const rows = await plan(id);
    const cashBefore = await balance(look.register);
    const pre = (
      await s.api.get(
        `/registration/pre/list?id=${company}&page=1&limit=1`,
        auth,
      )
    ).data.results[0];
    const cases = [
      ["three decimals", { price: "10.005" }],
      ["zero", { price: 0 }],
      ["below zero", { price: -5 }],
      // The ids of the institution's methods are small; this one is some other record's or none.
      ["a method the institution lacks", { payment_method_id: 987654321 }],
      ["a student not definitely registered", { registration_id: pre.id }],
      ["a student of no institution of ours", { registration_id: 987654321 }],
      [
        "an instalment outside the plan",
        { selectedInstallments: [{ ...rows[0], installmentNo: 7 }] },
      ],
      ["a date after today", { transaction_date: turkeyDay(1) }],
      ["a register and a bank together", { bank_id: look.bank }],
      ["a note too short", { payment_note: "ab" }],
    ];
    for (const [name, change] of cases) {
      const res = await s.api.post(
        "/payments/create",
        { ...payBody(id, [rows[0]], 1000), ...change },
        auth,
      );
      assert.equal(res.status, 400, `${name}: ${JSON.stringify(res.data)}`);
      assert.match(res.data.message, /[a-zçğıöşü]/i, name);
    }
    assert.equal(await balance(look.register), cashBefore);
    assert.deepEqual(await paidOf(id), [0, 0, 0]);
  });

  test("a transferred payment cannot be edited, deleted or moved", async () => {
    const id = await student();
    const paymentId = await pay(id, [1], 1000);
    const transfer = await s.api.post(
      "/transfers/create",
      {
        source: "kasa",
        source_id: look.register,
        target: "banka",
        target_id: look.bank,
        price: 1000,
        description: "Kasadan bankaya",
        payment_id: paymentId,
        company_id: company,
      },
      auth,
    );
    assert.equal(transfer.status, 200, JSON.stringify(transfer.data));
    const cashBefore = await balance(look.register);
    const stored = (
      await s.api.get(
        `/payments/list?payment_id=${company}&registration_id=${id}`,
        auth,
      )
    ).data.results[0];
    const calls = [
      ["/payments/update", { ...stored, price: 500, payment_id: company }],
      ["/payments/delete", { id: paymentId, payment_id: company }],
      ["/payments/bulk-delete", { ids: [paymentId], payment_id: company }],
      [
        "/payments/bulk-update-method",
        {
          ids: [paymentId],
          payment_method_id: look.bankMethod.id,
          bank_id: look.bank,
          cash_id: null,
          payment_id: company,
        },
      ],
    ];
    for (const [path, body] of calls) {
      const res = await s.api.post(path, body, auth);
      assert.equal(res.status, 409, `${path}: ${JSON.stringify(res.data)}`);
      assert.match(res.data.message, /virman/, path);
    }
    assert.equal(await balance(look.register), cashBefore);
    assert.deepEqual(await paidOf(id), [1000, 0, 0]);
  });

  test("a bulk delete with one locked payment removes none", async () => {
    const id = await student();
    const free = await pay(id, [1], 1000);
    const locked = await pay(id, [2], 1000);
    await s.api.post(
      "/transfers/create",
      {
        source: "kasa",
        source_id: look.register,
        target: "banka",
        target_id: look.bank,
        price: 1000,
        description: "Kasadan bankaya",
        payment_id: locked,
        company_id: company,
      },
      auth,
    );
    const res = await s.api.post(
      "/payments/bulk-delete",
      { ids: [free, locked], payment_id: company },
      auth,
    );
    assert.equal(res.status, 409);
    assert.deepEqual(await paidOf(id), [1000, 1000, 0]);
  });
});

describe("overdue and completed lists", () => {
  test("an overdue student's row and stats cover the whole filtered set", async () => {
    const id = await student("Gecikmiş Öğrenci");
    const all = await debtors();
    const row = all.find((r) => r.registration_id === id);
    assert.equal(row.balance, 1000);
    assert.equal(row.firtinstallmentno, "1");
    assert.equal(row.paidamount, "0");
    assert.ok(row.day_difference >= 19);
    const page = (
      await s.api.get(
        `/payments/debt/list?company_id=${company}&page=1&limit=2&sort_by=balance&sort_dir=desc`,
        auth,
      )
    ).data;
    assert.equal(page.results.length, 2);
    assert.equal(page.totalResults, all.length);
    const cents = all.reduce((sum, r) => sum + Math.round(r.balance * 100), 0);
    assert.equal(Math.round(page.stats.total_balance * 100), cents);
    assert.equal(
      page.stats.never_paid_count,
      all.filter((r) => r.paidamount === "0").length,
    );
    assert.ok(page.results[0].balance >= page.results[1].balance);
    await pay(id, [1], 1000);
    assert.ok(!(await debtors()).some((r) => r.registration_id === id));
  });
});

describe("the bulk payment import", () => {
  test("an imported payment moves money and pays the plan like one taken on the page", async () => {
    const id = await student();
    const before = await balance(look.register);
    const res = await s.api.post(
      `/bulk-transactions/payments/upload?company_id=${company}`,
      {
        company_id: company,
        payments: {
          validData: [
            {
              registration_id: id,
              payment_method_id: look.cash.id,
              cash_id: look.register,
              bank_id: "",
              transaction_date: turkeyDay(),
              price: "1250",
              payment_note: "Toplu ödeme",
            },
          ],
          invalidData: [],
        },
      },
      auth,
    );
    assert.equal(res.status, 200, JSON.stringify(res.data));
    assert.equal(res.data.successful_transaction, 1);
    assert.equal(await balance(look.register), before + 1250);
    assert.deepEqual(await paidOf(id), [1000, 250, 0]);
  });
});

// Changes a stored record's JSON the way no call of ours can yet (an e-archive number, a parent's app token).
function setField(collection, id, path, value) {
  const edit = spawnSync(
    "sqlite3",
    [
      `${s.dir}/kelvora.db`,
      `UPDATE records SET data = json_set(data, '${path}', json('${JSON.stringify(value)}')) ` +
        `WHERE collection = '${collection}' AND id = ${Number(id)}`,
    ],
    { encoding: "utf8" },
  );
  assert.equal(edit.status, 0, edit.stderr);
}

async function listed(query) {
  const res = await s.api.get(
    `/payments/list?payment_id=${company}&limit=100000&${query}`,
    auth,
  );
  assert.equal(res.status, 200, JSON.stringify(res.data));
  return res.data.results;
}

describe("online and invoiced payments keep their money where it is", () => {
  test("the seed's card payments carry the provider's result; one cannot be read", async () => {
    const online = (await listed("")).filter((p) => p.marketplace);
    assert.ok(online.length >= 5);
    const parsed = online.map((p) => {
      try {
        return JSON.parse(p.marketplace.payment_details);
      } catch {
        return null;
      }
    });
    assert.equal(parsed.filter((d) => d === null).length, 1);
    const read = parsed.filter(Boolean);
    assert.deepEqual(
      [...new Set(read.map((d) => d.fraudStatus))].sort(),
      [-1, 0, 1],
    );
    assert.deepEqual([...new Set(read.map((d) => d.cardType))].sort(), [
      "CREDIT_CARD",
      "DEBIT_CARD",
    ]);
    for (const [i, d] of read.entries()) {
      assert.equal(d.status, "success");
      assert.equal(d.paymentId, online[parsed.indexOf(d)].marketplace.payment_id, String(i));
      const item = d.itemTransactions[0];
      assert.equal(
        Math.round(item.subMerchantPayoutAmount * 100) +
          Math.round(item.iyziCommissionRateAmount * 100),
        Math.round(item.price * 100),
      );
    }
    // Looked up by the provider's payment id, not by the first page.
    const wanted = online[online.length - 1].marketplace.payment_id;
    const found = await listed(`marketplace_payment_id=${wanted}`);
    assert.deepEqual(
      found.map((p) => p.marketplace.payment_id),
      [wanted],
    );
  });

  test("a declined card stores nothing; a charged one is a payment into the POS account", async () => {
    const id = await student("Kartla Ödeyen");
    const banks = (await s.api.get(`/banks/list?company_id=${company}`, auth)).data;
    const pos = banks.find((b) => b.is_pos).unique_id;
    const before = await balance(pos);
    const declined = await s.local.post("/_local/card-payments", {
      company_id: company,
      registration_id: id,
      price: "1000",
      card_number: "4543 5900 0000 0002",
    });
    assert.equal(declined.status, 402);
    assert.equal(declined.data.status, "failure");
    assert.equal(await balance(pos), before);
    assert.deepEqual(await listed(`registration_id=${id}`), []);
    const charged = await s.local.post("/_local/card-payments", {
      company_id: company,
      registration_id: id,
      price: "1000",
      card_number: "4543 5900 0000 0006",
    });
    assert.equal(charged.status, 200, JSON.stringify(charged.data));
    assert.equal(await balance(pos), before + 1000);
    assert.deepEqual(await paidOf(id), [1000, 0, 0]);
  });

  test("online and invoiced payments: delete, re-price and moves refused, a note edit passes", async () => {
    const online = (await listed("")).find((p) => p.marketplace);
    const id = await student("Faturalı Öğrenci");
    const invoicedId = await pay(id, [1], 1000);
    const spare = await pay(id, [2], 1000);
    setField("payments", invoicedId, "$.invoice_number", "GIB2026000000001");
    const invoiced = (await listed(`registration_id=${id}`)).find(
      (p) => p.id === invoicedId,
    );
    const cashBefore = await balance(look.register);
    const bankBefore = await balance(online.bank_id);
    const planBefore = await paidOf(id);
    for (const payment of [online, invoiced]) {
      const refused = [
        ["/payments/delete", { id: payment.id }],
        ["/payments/bulk-delete", { ids: [spare, payment.id] }],
        [
          "/payments/bulk-update-method",
          {
            ids: [spare, payment.id],
            payment_method_id: look.bankMethod.id,
            bank_id: look.bank,
            cash_id: null,
          },
        ],
        ["/payments/update", { ...payment, price: 1 }],
        [
          "/payments/update",
          payment.cash_id
            ? {
                ...payment,
                payment_method_id: look.bankMethod.id,
                bank_id: look.bank,
                cash_id: null,
              }
            : {
                ...payment,
                payment_method_id: look.cash.id,
                cash_id: look.register,
                bank_id: null,
              },
        ],
      ];
      for (const [path, body] of refused) {
        const res = await s.api.post(path, { ...body, payment_id: company }, auth);
        assert.equal(res.status, 409, `${path} ${payment.id}: ${JSON.stringify(res.data)}`);
        assert.match(res.data.message, /ödeme/i);
      }
      const note = await s.api.post(
        "/payments/update",
        { ...payment, payment_note: "Açıklama düzeltildi", payment_id: company },
        auth,
      );
      assert.equal(note.status, 200, JSON.stringify(note.data));
    }
    assert.equal(await balance(look.register), cashBefore);
    assert.equal(await balance(online.bank_id), bankBefore);
    assert.deepEqual(await paidOf(id), planBefore);
    assert.equal((await listed(`registration_id=${id}`)).length, 2);
    const kept = (await listed(`registration_id=${id}`)).find((p) => p.id === invoicedId);
    assert.equal(kept.invoice_number, "GIB2026000000001");
    assert.equal(kept.payment_note, "Açıklama düzeltildi");
  });
});

describe("invoice files", () => {
  const png = Buffer.from("89504e470d0a1a0a0000000d49484452", "hex");
  const jpeg = Buffer.from("ffd8ffe000104a464946", "hex");
  const pdf = Buffer.from("%PDF-1.4\n%âãÏÓ\n");

  async function upload(paymentId, data, name, extra = {}) {
    const form = new FormData();
    form.append("file", new Blob([data]), name);
    form.append("payment_id", String(paymentId));
    form.append("company_id", String(extra.company ?? company));
    return s.api.post("/payments/invoice/upload", form, auth);
  }

  test("a file is known by its first bytes, kept once, served by its address and removed", async () => {
    const id = await student();
    const paymentId = await pay(id, [1], 1000);
    for (const [name, data] of [
      ["fatura.pdf", Buffer.from("merhaba, ben bir metin dosyasıyım")],
      ["fatura.png", Buffer.from("GIF89a......")],
      ["bos.pdf", Buffer.alloc(0)],
    ]) {
      const res = await upload(paymentId, data, name);
      assert.equal(res.status, 400, `${name}: ${JSON.stringify(res.data)}`);
    }
    assert.equal((await listed(`registration_id=${id}`))[0].invoice_url, undefined);
    for (const [data, type] of [
      [png, "image/png"],
      [jpeg, "image/jpeg"],
      [pdf, "application/pdf"],
    ]) {
      // The name says PDF whatever the content; the content decides.
      const res = await upload(paymentId, data, "yuklenen.pdf");
      assert.equal(res.status, 200, JSON.stringify(res.data));
      const url = (await listed(`registration_id=${id}`))[0].invoice_url;
      assert.equal(url, res.data.invoice_url);
      const again = await upload(paymentId, pdf, "ikinci.pdf");
      assert.equal(again.status, 400);
      // The system browser opens it without a token.
      const served = await s.local.get(new URL(url).pathname, {
        responseType: "arraybuffer",
      });
      assert.equal(served.status, 200);
      assert.equal(served.headers["content-type"], type);
      assert.deepEqual(Buffer.from(served.data), data);
      const removed = await s.api.post(
        "/payments/invoice/delete",
        { payment_id: paymentId, company_id: company },
        auth,
      );
      assert.equal(removed.status, 200, JSON.stringify(removed.data));
      assert.equal((await listed(`registration_id=${id}`))[0].invoice_url, null);
      assert.equal((await s.local.get(new URL(url).pathname)).status, 404);
    }
    const missing = await upload(987654321, pdf, "fatura.pdf");
    assert.equal(missing.status, 404);
    const foreign = await upload(paymentId, pdf, "fatura.pdf", { company: company + 1 });
    assert.equal(foreign.status, 403);
  });
});

describe("notices to parents of overdue students", () => {
  const notices = async (id) =>
    (
      await s.api.get(
        `/payments/debt/notice/list?company_id=${company}&registration_id=${id}&page=1&limit=10`,
        auth,
      )
    ).data;
  const send = (row) =>
    s.api.post("/payments/debt/notice/create", { ...row, company_id: company }, auth);
  const overdueRow = async (id) => (await debtors()).find((r) => r.registration_id === id);

  test("without an SMS integration the SMS waits in the outbox, in no package, and is recorded", async () => {
    const id = await student("Entegrasyonsuz Öğrenci");
    const outboxBefore = (await s.outbox()).length;
    const res = await send(await overdueRow(id));
    assert.equal(res.status, 200, JSON.stringify(res.data));
    const outbox = await s.outbox();
    assert.equal(outbox.length, outboxBefore + 1);
    assert.equal(outbox[0].channel, "sms");
    assert.match(outbox[0].text, /Entegrasyonsuz Öğrenci/);
    assert.equal(outbox[0].package_id ?? null, null);
    const history = await notices(id);
    assert.equal(history.totalResults, 1);
    assert.equal(history.results[0].notice_type, "SMS");
  });

  test("by SMS through the institution's integration, once a day, recorded for the history", async () => {
    const id = await student("Bildirim Öğrencisi");
    const row = await overdueRow(id);
    const settings = await s.api.post(
      "/sms-entegration/company/info",
      {
        company_id: company,
        sms_entegration_type_id: 1,
        configuration: { username: "kurum", password: "gizli-parola", originator: "KELVORA" },
      },
      auth,
    );
    assert.equal(settings.status, 200, JSON.stringify(settings.data));
    const outboxBefore = (await s.outbox()).length;
    // The row as loaded, with figures the panel must not decide: the stored plan is what counts.
    const res = await send({ ...row, balance: 1, parent_phone: "5550000000" });
    assert.equal(res.status, 200, JSON.stringify(res.data));
    const outbox = await s.outbox();
    assert.equal(outbox.length, outboxBefore + 1);
    assert.equal(outbox[0].channel, "sms");
    assert.equal(outbox[0].to, "5329876543");
    assert.match(outbox[0].text, /Bildirim Öğrencisi/);
    assert.match(outbox[0].text, /1\.000,00 TL/);
    assert.ok(outbox[0].package_id);
    const twice = await send(row);
    assert.equal(twice.status, 400);
    assert.match(twice.data.message, /bugün/);
    assert.equal((await s.outbox()).length, outboxBefore + 1);
    const history = await notices(id);
    assert.equal(history.totalResults, 1);
    assert.equal(history.results[0].notice_type, "SMS");
    assert.equal(history.results[0].day_difference, row.day_difference);
    assert.ok(history.results[0].created_at);
  });

  test("a push when the parent uses the app; nothing for a student with nothing overdue", async () => {
    const id = await student("Mobil Veli Öğrencisi");
    setField("registrations", id, "$.parent_notification_token", "ExponentPushToken[veli-1]");
    const row = await overdueRow(id);
    assert.equal(row.notification_token, "ExponentPushToken[veli-1]");
    const res = await send(row);
    assert.equal(res.status, 200, JSON.stringify(res.data));
    const [latest] = await s.outbox();
    assert.equal(latest.channel, "push");
    assert.equal(latest.to, "ExponentPushToken[veli-1]");
    assert.equal((await notices(id)).results[0].notice_type, "Mobil");

    const paid = await student("Borcu Olmayan");
    await pay(paid, [1], 1000);
    const none = await send({ registration_id: paid });
    assert.equal(none.status, 400);
    assert.equal((await notices(paid)).totalResults, 0);
  });
});

describe("the payments list", () => {
  test("filters by student, method, days, maturity and period, newest or oldest first", async () => {
    const id = await student("Liste Öğrencisi");
    const other = (await s.api.get(`/periods/list?company_id=${company}`, auth)).data.find(
      (p) => p.id !== look.period.id,
    );
    const cashOld = await pay(id, [], 100, { transaction_date: turkeyDay(-3) });
    const bankMid = await pay(id, [], 200, {
      transaction_date: turkeyDay(-2),
      payment_method_id: look.bankMethod.id,
      bank_id: look.bank,
      cash_id: null,
    });
    const cashNew = await pay(id, [], 300, { transaction_date: turkeyDay(0) });
    const mine = `registration_id=${id}`;
    const cases = [
      ["the student alone, newest first", "", [cashNew, bankMid, cashOld]],
      ["oldest first", "sortBy=asc", [cashOld, bankMid, cashNew]],
      ["a method", `payment_method_id=${look.bankMethod.id}`, [bankMid]],
      ["from a day", `start_date=${turkeyDay(-2)}`, [cashNew, bankMid]],
      ["up to a day", `end_date=${turkeyDay(-2)}`, [bankMid, cashOld]],
      ["between two days", `start_date=${turkeyDay(-2)}&end_date=${turkeyDay(-1)}`, [bankMid]],
      ["the student's period", `active_period=${look.period.id}`, [cashNew, bankMid, cashOld]],
      ["another period", `active_period=${other.id}`, []],
      ["only those with a maturity date", "is_active_expire_date=true", []],
      ["an emptied filter sends nothing", "payment_method_id=&start_date=", [cashNew, bankMid, cashOld]],
    ];
    const expectListed = async (table) => {
      for (const [name, query, ids] of table) {
        const rows = await listed(`${mine}&${query}`);
        assert.deepEqual(
          rows.map((r) => r.id),
          ids,
          name,
        );
      }
    };
    await expectListed(cases);
    const page = (
      await s.api.get(`/payments/list?payment_id=${company}&${mine}&page=2&limit=2`, auth)
    ).data;
    assert.equal(page.totalResults, 3);
    assert.deepEqual(
      page.results.map((r) => r.id),
      [cashOld],
    );

    // Only the maturity method's payments carry a maturity date, and no method of the seed is that one:
    // two of the payments get one straight in the database (the field index follows the write).
    setField("payments", cashOld, "$.expiration_date", turkeyDay(30));
    setField("payments", bankMid, "$.expiration_date", turkeyDay(60));
    // Entered last but paid first: the list goes by the payment's day, not by the order of entry.
    const backdated = await pay(id, [], 50, { transaction_date: turkeyDay(-4) });
    const maturity = [
      ["by the payment's day, newest first", "", [cashNew, bankMid, cashOld, backdated]],
      ["by the payment's day, oldest first", "sortBy=asc", [backdated, cashOld, bankMid, cashNew]],
      ["a maturity day", `expiration_date=${turkeyDay(30)}`, [cashOld]],
      ["a maturity day sent with its time", `expiration_date=${turkeyDay(60)}T00:00:00.000Z`, [bankMid]],
      ["a day no payment falls due", `expiration_date=${turkeyDay(31)}`, []],
      ["only those with a maturity date", "is_active_expire_date=true", [bankMid, cashOld]],
      ["with a maturity date, oldest first", "is_active_expire_date=true&sortBy=asc", [cashOld, bankMid]],
      ["not only those with a maturity date", "is_active_expire_date=false", [cashNew, bankMid, cashOld, backdated]],
      ["a maturity day and a method", `expiration_date=${turkeyDay(60)}&payment_method_id=${look.cash.id}`, []],
    ];
    await expectListed(maturity);
  });

  test("refuses a filter it cannot read", async () => {
    const cases = [
      ["registration_id=abc", "Öğrenci geçersiz."],
      ["payment_method_id=0", "Ödeme yöntemi geçersiz."],
      ["start_date=2026-02-30", "Tarih geçersiz."],
      ["end_date=yarin", "Tarih geçersiz."],
      ["expiration_date=2026-13-01", "Vade tarihi geçersiz."],
      ["active_period=-1", "Dönem geçersiz."],
    ];
    for (const [query, message] of cases) {
      const res = await s.api.get(`/payments/list?payment_id=${company}&${query}`, auth);
      assert.equal(res.status, 400, query);
      assert.equal(res.data.message, message, query);
    }
  });
});
