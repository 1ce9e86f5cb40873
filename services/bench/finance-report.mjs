// The finance report at 5,000 students and 60,000 payments in one institution (arguments: other counts):
// each of the six report calls, the general tab fetched page by page as the panel does, and the rows of the
// general tab written to a file for the export figure of the panel (FINANCE_REPORT_ROWS).
import { writeFileSync } from "node:fs";
import { performance } from "node:perf_hooks";
import { ADMIN, FINANCE, startServices } from "../tests/contract/support.mjs";

const studentTarget = Number(process.argv[2] ?? 5_000);
const paymentTarget = Number(process.argv[3] ?? 60_000);
const rowsFile = process.env.FINANCE_REPORT_ROWS;
const lanes = 16;
const s = await startServices();
try {
  const session = await s.login(FINANCE);
  const auth = s.auth(session);
  // Registrations are the registration office's: the administrator enrols, the accountant collects.
  const admin = s.auth(await s.login(ADMIN));
  const company = session.user.company_id;
  const api = s.api;
  const get = async (path) =>
    (
      await api.get(
        `${path}${path.includes("?") ? "&" : "?"}company_id=${company}`,
        auth,
      )
    ).data;
  const parallel = async (count, work) => {
    let next = 0;
    let refused = 0;
    await Promise.all(
      Array.from({ length: lanes }, async () => {
        while (next < count) {
          const res = await work(next++);
          if (res.status !== 200) refused++;
        }
      }),
    );
    return refused;
  };

  const cls = (await get("/classes/list"))[0];
  const branch = (await get("/classesBranch/list")).find(
    (b) => b.classes_id === cls.id,
  );
  const period = (await get("/periods/list")).find((p) => p.is_active);
  const plan =
    (await get("/paymentinstallment/list")).find(
      (o) => o.number_of_installments === 12,
    ) ?? (await get("/paymentinstallment/list"))[0];
  const methods = (await get("/paymentmethod/list")).filter(
    (m) => m.is_cash || m.is_bank,
  );
  const cashes = (await get("/cashes/list")).map((c) => c.unique_id);
  const banks = (await get("/banks/list")).map((b) => b.unique_id);
  const existing = (
    await get(`/registration/certain/list?id=${company}&page=1&limit=1`)
  ).totalResults;

  let started = performance.now();
  const missing = Math.max(studentTarget - existing, 0);
  let refused = await parallel(missing, (i) =>
    api.post(
      "/registration/certain/new/create",
      {
        registration_application_id: company,
        identity: String(52000000000 + i),
        name_lastname: `Rapor Öğrencisi ${i}`,
        date_of_birth: "2012-04-05",
        email: "ogrenci@ornek.com.tr",
        phone: "5321234567",
        parent_phone: "5329876543",
        active_period: String(period.id),
        class: String(cls.id),
        class_branch: String(branch.id),
        payment_method: String(methods[0].id),
        payment_installment: String(plan.id),
        registration_fee: String(30000 + (i % 9) * 2500),
        monthly_date: "1",
        installment_maturity_range: "1",
        first_installment_date: "2026-01-15",
        address: "Atatürk Cad. No: 5, Çankaya",
        isUpdate: false,
      },
      admin,
    ),
  );
  console.log(
    `students: ${existing} seeded + ${missing} created in ${((performance.now() - started) / 1000).toFixed(1)} s${refused ? `, ${refused} refused` : ""}`,
  );
  const students = (
    await get(`/registration/certain/list?id=${company}&page=1&limit=100000`)
  ).results.map((row) => row.id);

  started = performance.now();
  const today = new Date(Date.now() + 3 * 3600e3);
  refused = await parallel(paymentTarget, (i) => {
    const method = methods[i % methods.length];
    const day = new Date(today.getTime() - (i % 350) * 86_400_000)
      .toISOString()
      .slice(0, 10);
    return api.post(
      "/payments/create",
      {
        registration_id: students[i % students.length],
        payment_method_id: method.id,
        transaction_date: day,
        payment_note: "Taksit ödemesi",
        expiration_date: "",
        bank_id: method.is_bank ? banks[i % banks.length] : null,
        cash_id: method.is_bank ? null : cashes[i % cashes.length],
        price: 250 + (i % 40) * 12.5,
        selectedInstallments: [],
        differentPrice: true,
        invoicePermission: false,
        payment_id: company,
      },
      auth,
    );
  });
  const seconds = (performance.now() - started) / 1000;
  console.log(
    `payments: ${paymentTarget} in ${seconds.toFixed(1)} s over ${lanes} connections (${Math.round(paymentTarget / seconds)}/s)${refused ? `, ${refused} refused` : ""}`,
  );

  const median = async (runs, work) => {
    const times = [];
    for (let i = 0; i < runs; i++) {
      const t = performance.now();
      await work();
      times.push(performance.now() - t);
    }
    times.sort((a, b) => a - b);
    return times[Math.floor(times.length / 2)].toFixed(0);
  };
  const year = today.toISOString().slice(0, 4);
  const range = `start_date=${year}-01-01&end_date=${today.toISOString().slice(0, 10)}`;
  const calls = [
    [
      "Genel Rapor, first page of 10",
      "/report/finance/list?page=1&limit=10&periods=",
    ],
    [
      "Tarih Aralığına Göre, this year",
      `/report/payments/by-date?${range}&class_id=&branch_id=`,
    ],
    [
      "Sınıf/Şube Özeti, this year",
      `/report/finance/class-branch-summary?${range}`,
    ],
    ["Borçlu Öğrenciler", "/report/finance/debtor-students?min_debt="],
    ["Aylık Tahsilat", `/report/finance/monthly-collection?year=${year}`],
    ["Ödeme Tipleri, this year", `/report/finance/payment-types?${range}`],
  ];
  for (const [name, path] of calls) {
    let size = 0;
    const time = await median(5, async () => {
      const body = await get(path);
      size = Array.isArray(body) ? body.length : body.results.length;
    });
    console.log(`${name}: median ${time} ms (${size} rows)`);
  }
  let general = [];
  const whole = await median(3, async () => {
    general = [];
    for (let page = 1; ; page++) {
      const rows = await get(
        `/report/finance/list?page=${page}&limit=5000&periods=`,
      );
      general.push(...rows);
      if (rows.length < 5000) break;
    }
  });
  console.log(
    `Genel Rapor, every student in pages of 5,000 as the panel fetches it: median ${whole} ms (${general.length} students, ` +
      `${general.reduce((a, row) => a + row.payments.length, 0)} payments)`,
  );
  if (rowsFile) writeFileSync(rowsFile, JSON.stringify(general));
} finally {
  await s.stop();
}
