// Current accounts over real HTTPS with real SQLite: accounts and their checks, movements that pay out,
// collect or only credit/debit, what each does to the register and to the account, and the calls refused
// with nothing changed. stop() runs the journal check, so every movement must match its journal rows.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { FINANCE, startServices } from "./support.mjs";

let s;
let auth;
let company;
let look;

const turkeyDay = (offsetDays = 0) =>
  new Date(Date.now() + 3 * 3600e3 + offsetDays * 86400e3)
    .toISOString()
    .slice(0, 10);

before(async () => {
  s = await startServices();
  const session = await s.login(FINANCE);
  auth = s.auth(session);
  company = session.user.company_id;
  const get = async (path) =>
    (await s.api.get(`${path}?company_id=${company}`, auth)).data;
  const methods = await get("/paymentmethod/list");
  look = {
    cashMethod: methods.find((m) => m.is_cash),
    bankMethod: methods.find((m) => m.is_bank),
    register: (await get("/cashes/list"))[0].unique_id,
    bank: (await get("/banks/list"))[0].unique_id,
  };
});

after(() => s.stop());

const post = (path, body) =>
  s.api.post(path, { company_id: company, ...body }, auth);

async function balance(key) {
  const path = key.startsWith("B-") ? "/banks/list" : "/cashes/list";
  const rows = (await s.api.get(`${path}?company_id=${company}`, auth)).data;
  return rows.find((row) => row.unique_id === key).bakiye;
}

async function endOfDay() {
  const res = await post("/payments/end-of-day-report", {
    start_date: turkeyDay(),
    end_date: turkeyDay(),
  });
  assert.equal(res.status, 200);
  return res.data[0];
}

let nextTax = 1000000;
const person = (extra = {}) => ({
  isCompany: "Personal",
  is_company: false,
  unique_id: "",
  name: "Kemal",
  surname: "Tedarikçi",
  identity: "10000000146",
  phone: "5321112233",
  email: "kemal@ornek.com.tr",
  address: "Kızılay, Ankara",
  description: "Kırtasiye tedarikçisi",
  ...extra,
});
const firm = (extra = {}) => ({
  isCompany: "Corporate",
  is_company: true,
  unique_id: "",
  company_name: "Deniz Gıda Ltd. Şti.",
  tax_office: "Çankaya",
  tax_number: `012${String(nextTax++).padStart(7, "0")}`,
  phone: "3124445566",
  email: "muhasebe@denizgida.com.tr",
  address: "Ostim, Ankara",
  description: "",
  ...extra,
});

async function createAccount(body) {
  const res = await post("/current-accounts/create", body);
  assert.equal(res.status, 200, JSON.stringify(res.data));
  return (await detail(res.data.id)).results;
}

const detail = async (id) =>
  (await post("/current-accounts/detail/list", { current_account_id: id }))
    .data;

async function activities(id) {
  const res = await s.api.post(
    "/current-accounts/activities/detail/list",
    { params: { page: 1, limit: 50, account_id: id, company_id: company } },
    auth,
  );
  assert.equal(res.status, 200, JSON.stringify(res.data));
  return res.data;
}

const movement = (account, extra = {}) => ({
  type: "Gelir",
  method_id: look.cashMethod.id,
  bank_id: "",
  cash_id: look.register,
  description: "",
  price: 500,
  transaction_date: turkeyDay(),
  expiration_date: "",
  account_id: account.unique_id,
  ...extra,
});

async function move(path, body) {
  const res = await post(path, body);
  assert.equal(res.status, 200, JSON.stringify(res.data));
  return res.data;
}

async function listRow(account) {
  const res = await s.api.get(
    `/current-accounts/list?company_id=${company}&page=1&limit=100&search=${encodeURIComponent(account.email)}`,
    auth,
  );
  assert.equal(res.status, 200);
  return res.data.results.find((row) => row.id === account.id);
}

describe("accounts", () => {
  test("digit strings keep their leading zero; the code is the account's own", async () => {
    const account = await createAccount(firm({ tax_number: "0123456789" }));
    assert.equal(account.tax_number, "0123456789");
    assert.equal(account.is_company, true);
    assert.match(account.unique_id, /^C-\d+$/);
    assert.equal(account.bakiye, 0);
    const individual = await createAccount(
      person({ identity: 10000000146, phone: "(532) 111 22 33" }),
    );
    assert.equal(individual.identity, "10000000146");
    assert.equal(individual.phone, "5321112233");
    assert.equal(individual.company_name, "");
  });

  test("the list filters by account type and finds by name", async () => {
    const a = await createAccount(
      person({ name: "Filiz", surname: "Arama", email: "filiz@arama.com.tr" }),
    );
    const b = await createAccount(
      firm({
        company_name: "Arama Yayıncılık A.Ş.",
        email: "bilgi@arama.com.tr",
      }),
    );
    const list = async (query) =>
      (
        await s.api.get(
          `/current-accounts/list?company_id=${company}&page=1&limit=100&${query}`,
          auth,
        )
      ).data.results.map((row) => row.id);
    assert.ok((await list("search=Filiz%20Arama")).includes(a.id));
    const individuals = await list("search=arama&accountType=1");
    const firms = await list("search=arama&accountType=2");
    assert.ok(individuals.includes(a.id) && !individuals.includes(b.id));
    assert.ok(firms.includes(b.id) && !firms.includes(a.id));
    // The panel's global search names accounts as their pages do.
    const found = async (text) =>
      (
        await s.api.get(
          `/search/global?company_id=${company}&q=${encodeURIComponent(text)}`,
          auth,
        )
      ).data.current_accounts;
    assert.deepEqual(await found("Arama Yayıncılık"), [
      { id: b.id, name: "Arama Yayıncılık A.Ş." },
    ]);
    assert.deepEqual(await found("Filiz Arama"), [
      { id: a.id, name: "Filiz Arama" },
    ]);
  });

  test("the list pages newest or oldest first, reads the search literally and refuses an unknown type", async () => {
    const made = [];
    for (const name of ["birinci", "ikinci", "ucuncu"])
      made.push(
        (
          await createAccount(
            person({
              name: "Sayfa",
              surname: name,
              email: `${name}@sayfali.com.tr`,
            }),
          )
        ).id,
      );
    const list = (query) =>
      s.api.get(`/current-accounts/list?company_id=${company}&${query}`, auth);
    const cases = [
      ["page=1&limit=10", [made[2], made[1], made[0]]],
      ["page=1&limit=10&sortBy=asc", made],
      ["page=2&limit=1", [made[1]]],
      ["page=2&limit=2&sortBy=asc", [made[2]]],
      ["page=0&limit=0", [made[2]]],
    ];
    for (const [query, ids] of cases) {
      const res = await list(`search=sayfali.com.tr&${query}`);
      assert.equal(res.status, 200, JSON.stringify(res.data));
      assert.deepEqual(
        res.data.results.map((row) => row.id),
        ids,
        query,
      );
      assert.equal(res.data.totalResults, 3, query);
    }
    // The search's own % and _ stand for themselves, not for any text.
    for (const search of ["%25", "sayfali_com", "sayfali%25com"])
      assert.equal(
        (await list(`search=${search}`)).data.totalResults,
        0,
        search,
      );
    const refused = await list("accountType=3");
    assert.equal(refused.status, 400);
    assert.equal(refused.data.message, "Hesap türü geçersiz.");
  });

  test("an account linked to a student takes its data from the registration, last word as surname", async () => {
    const res = await s.api.get(
      `/registration/certain/list?id=${company}&page=1&limit=1`,
      auth,
    );
    assert.equal(res.status, 200, JSON.stringify(res.data));
    const student = res.data.results[0];
    // Give the student three words, as many Turkish names have.
    const update = await post("/current-accounts/create", {
      ...person({ name: "Başka", surname: "İsim", identity: "99999999999" }),
      unique_id: ` ${student.unique_id} `,
    });
    assert.equal(update.status, 200, JSON.stringify(update.data));
    const account = (await detail(update.data.id)).results;
    const words = student.name_lastname.trim().split(/\s+/);
    assert.equal(account.surname, words.at(-1));
    assert.equal(account.name, words.slice(0, -1).join(" "));
    assert.equal(account.identity, student.identity);
    assert.equal(account.unique_id, `S-${student.unique_id}`);
    assert.match(
      account.description,
      / ID numaralı öğrenci kaydından otomatik oluşturulmuştur\.$/,
    );

    const edit = await post("/current-accounts/update", {
      id: account.id,
      name: "Değişmiş",
    });
    assert.equal(edit.status, 409);
    assert.equal((await detail(account.id)).results.name, account.name);
    const twice = await post("/current-accounts/create", {
      ...person(),
      unique_id: student.unique_id,
    });
    assert.equal(twice.status, 409);
  });

  test("an edit keeps what it does not name and cannot change the kind", async () => {
    const account = await createAccount(person());
    const res = await post("/current-accounts/update", {
      id: account.id,
      isCompany: "Corporate",
      phone: 3120000000,
      address: "Yeni adres",
    });
    assert.equal(res.status, 200, JSON.stringify(res.data));
    const after = (await detail(account.id)).results;
    assert.equal(after.is_company, false);
    assert.equal(after.phone, "3120000000");
    assert.equal(after.address, "Yeni adres");
    assert.equal(after.name, "Kemal");
    assert.equal(after.unique_id, account.unique_id);
  });

  const refused = [
    [
      "phone empty",
      person({ phone: "" }),
      "Telefon numarasını belirtmeniz gerekmektedir.",
    ],
    [
      "phone short",
      person({ phone: "532111" }),
      "Lütfen geçerli bir telefon numarası belirtin.",
    ],
    [
      "e-mail empty",
      person({ email: "" }),
      "Lütfen geçerli bir e-posta adresi belirtin",
    ],
    [
      "e-mail bad",
      person({ email: "kemal@" }),
      "Lütfen geçerli bir e-posta adresi belirtin.",
    ],
    [
      "address short",
      person({ address: "A" }),
      "Adresi en az 2 karakter belirtin.",
    ],
    [
      "name short",
      person({ name: "K" }),
      "Cari hesap adını en az 2 karakter belirtin.",
    ],
    [
      "surname empty",
      person({ surname: " " }),
      "Lütfen cari hesap soyadını belirtin.",
    ],
    [
      "identity of 10 digits",
      person({ identity: "1234567890" }),
      "Cari hesap TC kimlik numarasını 11 karakter belirtin.",
    ],
    [
      "tax number of 9 digits",
      firm({ tax_number: "123456789" }),
      "Cari hesap vergi numarasını 10 karakter belirtin.",
    ],
    [
      "tax office missing",
      firm({ tax_office: "" }),
      "Lütfen cari hesap vergi dairesini belirtin.",
    ],
    [
      "unknown student code",
      person({ unique_id: "OGR-YOK" }),
      "Seçilen öğrenci veya personel kaydı bulunamadı.",
    ],
  ];
  for (const [name, body, message] of refused) {
    test(`refused: ${name}`, async () => {
      const before = (
        await s.api.get(
          `/current-accounts/list?company_id=${company}&limit=1`,
          auth,
        )
      ).data.totalResults;
      const res = await post("/current-accounts/create", body);
      assert.equal(res.status, 400, JSON.stringify(res.data));
      assert.equal(res.data.message, message);
      const after = (
        await s.api.get(
          `/current-accounts/list?company_id=${company}&limit=1`,
          auth,
        )
      ).data.totalResults;
      assert.equal(after, before);
    });
  }
});

describe("movements", () => {
  test("a payment leaves the register, a collection enters it, a bare debit touches nothing", async () => {
    const account = await createAccount(
      person({ email: "hareket@ornek.com.tr" }),
    );
    const register = await balance(look.register);
    const expense = (await endOfDay()).totalExpense;

    const paid = await move(
      "/current-accounts/activities/create",
      movement(account),
    );
    assert.equal(
      paid.message,
      "Cari hesap için ödeme yapma işlemi başarıyla oluşturuldu.",
    );
    assert.equal(await balance(look.register), register - 500);
    assert.equal((await endOfDay()).totalExpense, expense + 500);

    const debit = await move(
      "/current-accounts/activities/payee-debit",
      movement(account, {
        type: "Gider",
        price: 200,
        description: "Cariyi Borçlandırma",
      }),
    );
    assert.equal(debit.message, "Cari borçlandırma başarıyla tamamlandı.");
    assert.equal(await balance(look.register), register - 500);

    const collected = await move(
      "/current-accounts/activities/create",
      movement(account, { type: "Gider", price: "1000.25" }),
    );
    assert.equal(
      collected.message,
      "Cari hesap için tahsilat yapma işlemi başarıyla oluşturuldu.",
    );
    assert.equal(await balance(look.register), register - 500 + 1000.25);

    const list = await activities(account.id);
    assert.equal(list.results.gelir, 500);
    assert.equal(list.results.gider, 1200.25);
    assert.equal(list.results.activities.length, 3);
    assert.equal(list.totalResults, 3);
    // The list's balance is what the detail page shows: gelir − gider.
    assert.equal((await listRow(account)).bakiye, 500 - 1200.25);
    assert.equal((await detail(account.id)).results.bakiye, 500 - 1200.25);

    // The register's ledger of current-account movements shows the payment and the collection only.
    const cash = (
      await s.api.get(`/cashes/list?company_id=${company}`, auth)
    ).data.find((row) => row.unique_id === look.register);
    const ledger = (
      await s.api.get(
        `/cashes/currentaccount_activities/detail?company_id=${company}&id=${cash.id}&page=1&limit=100`,
        auth,
      )
    ).data;
    const ids = ledger.results.map((row) => row.id);
    assert.ok(
      ids.includes(paid.id) &&
        ids.includes(collected.id) &&
        !ids.includes(debit.id),
    );
  });

  test("an edit that moves a payment to the bank reverses the register and re-posts on the bank", async () => {
    const account = await createAccount(
      person({ email: "tasima@ornek.com.tr" }),
    );
    const register = await balance(look.register);
    const bank = await balance(look.bank);
    const { id } = await move(
      "/current-accounts/activities/create",
      movement(account, { price: 300 }),
    );
    assert.equal(await balance(look.register), register - 300);

    const res = await post("/current-accounts/activities/update", {
      ...movement(account, {
        price: 350,
        method_id: look.bankMethod.id,
        cash_id: "",
        bank_id: look.bank,
      }),
      // The type of a movement is its own: a body naming another one does not turn it around.
      type: "Gider",
      id,
    });
    assert.equal(res.status, 200, JSON.stringify(res.data));
    assert.equal(
      res.data.message,
      "Cari hesap için ödeme yapma işlemi başarıyla güncellendi.",
    );
    assert.equal(await balance(look.register), register);
    assert.equal(await balance(look.bank), bank - 350);
    const [row] = (await activities(account.id)).results.activities;
    assert.equal(row.type, "Gelir");
    assert.equal(row.bank_id, look.bank);
    assert.equal(row.cash_id, "");

    const removed = await post("/current-accounts/activities/delete", { id });
    assert.equal(removed.status, 200);
    assert.equal(
      removed.data.message,
      "Cari hesap hareket kaydı başarıyla silindi.",
    );
    assert.equal(await balance(look.bank), bank);
    assert.equal((await activities(account.id)).results.gelir, 0);
  });

  test("an account with movements cannot be deleted; without them it can", async () => {
    const account = await createAccount(
      person({ email: "silme@ornek.com.tr" }),
    );
    const { id } = await move(
      "/current-accounts/activities/payee-debit",
      movement(account, { price: 10 }),
    );
    const refused = await post("/current-accounts/delete", { id: account.id });
    assert.equal(refused.status, 409);
    assert.ok((await detail(account.id)).results);
    await move("/current-accounts/activities/delete", { id });
    const res = await post("/current-accounts/delete", { id: account.id });
    assert.equal(res.status, 200);
    assert.equal(res.data.message, "Cari hesap kaydı başarıyla silindi.");
    assert.equal((await detail(account.id)).results, null);
  });

  test("refused movements move no money and store nothing", async () => {
    const account = await createAccount(person({ email: "ret@ornek.com.tr" }));
    const cases = [
      [{ price: 0 }, 400],
      [{ price: -5 }, 400],
      [{ price: "10.005" }, 400],
      [{ price: "" }, 400, "İşlem tutarını belirtmeniz gerekmektedir."],
      [
        { transaction_date: "" },
        400,
        "İşlem tarihini belirtmeniz gerekmektedir.",
      ],
      [
        { transaction_date: turkeyDay(1) },
        400,
        "Bugünkü tarihten sonra bir tarih seçilemez.",
      ],
      [{ method_id: "" }, 400, "Ödeme yöntemi belirtin."],
      [{ method_id: 999999 }, 400],
      [{ cash_id: "" }, 400, "Lütfen kasa seçiniz."],
      [
        { method_id: look.bankMethod.id, cash_id: "" },
        400,
        "Lütfen banka seçiniz.",
      ],
      [{ bank_id: look.bank }, 400],
      [{ cash_id: "K-999" }, 400],
      [{ cash_id: look.bank }, 400],
      [{ type: "Transfer" }, 400],
      [{ account_id: "C-999999" }, 404],
    ];
    const register = await balance(look.register);
    for (const path of [
      "/current-accounts/activities/create",
      "/current-accounts/activities/payee-debit",
    ]) {
      for (const [extra, status, message] of cases) {
        const res = await post(path, movement(account, extra));
        assert.equal(
          res.status,
          status,
          `${path} ${JSON.stringify(extra)}: ${JSON.stringify(res.data)}`,
        );
        if (message) assert.equal(res.data.message, message);
      }
    }
    const { id } = await move(
      "/current-accounts/activities/create",
      movement(account, { price: 75 }),
    );
    // An update keeps the movement's account and type whatever the body says.
    for (const [extra, status] of cases.filter(
      ([extra]) => !("account_id" in extra) && !("type" in extra),
    )) {
      const res = await post("/current-accounts/activities/update", {
        ...movement(account, extra),
        id,
      });
      assert.equal(res.status, status, `update ${JSON.stringify(extra)}`);
    }
    assert.equal(await balance(look.register), register - 75);
    const list = await activities(account.id);
    assert.equal(list.results.activities.length, 1);
    assert.equal(list.results.activities[0].price, 75);
  });

  test("the movement list refuses another institution named inside its params", async () => {
    const res = await s.api.post(
      "/current-accounts/activities/detail/list",
      { params: { account_id: 1, company_id: company + 1000 } },
      auth,
    );
    assert.equal(res.status, 403);
  });
});
