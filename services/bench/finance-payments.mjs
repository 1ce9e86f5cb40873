// Collections at the size of a large institution: 5,000 definite students with twelve-instalment plans and
// 60,000 payments (arguments: other counts). Measures the payments list's first page with filters, the
// overdue list with its stats over the whole set, the completed list, and one collection with its receipt
// data (create, then the list row and the debt the receipt prints), all over HTTPS.
// The data set takes minutes to build; it is kept in KELVORA_BENCH_DATA (when set) and measured again on the
// next run without building it anew.
import { existsSync, mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { performance } from "node:perf_hooks";
import { ADMIN, startServices } from "../tests/contract/support.mjs";

const students = Number(process.argv[2] ?? 5000);
const payments = Number(process.argv[3] ?? 60_000);
const lanes = 16;
const kept = process.env.KELVORA_BENCH_DATA;
const built = kept !== undefined && existsSync(join(kept, "built"));
if (kept) mkdirSync(kept, { recursive: true });
const s = await startServices({
  args: ["--seed-students", "0"],
  ...(kept ? { dataDir: kept, reset: !built } : {}),
});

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

async function inLanes(count, work) {
  let next = 0;
  let refused = 0;
  const started = performance.now();
  await Promise.all(
    Array.from({ length: lanes }, async () => {
      while (next < count) {
        const res = await work(next++);
        if (res.status !== 200) {
          refused++;
          if (refused <= 3) console.error(res.status, JSON.stringify(res.data));
        }
      }
    }),
  );
  return { seconds: (performance.now() - started) / 1000, refused };
}

try {
  const session = await s.login(ADMIN);
  const auth = s.auth(session);
  const company = session.user.company_id;
  const get = async (path) =>
    (
      await s.api.get(
        `${path}${path.includes("?") ? "&" : "?"}company_id=${company}`,
        auth,
      )
    ).data;
  const classes = await get("/classes/list");
  const branches = await get("/classesBranch/list");
  const periods = await get("/periods/list");
  const twelve = (await get("/paymentinstallment/list")).find(
    (o) => o.number_of_installments === 12,
  );
  const methods = await get("/paymentmethod/list");
  const cash = methods.find((m) => m.is_cash);
  const bankMethod = methods.find((m) => m.is_bank);
  const registers = (await get("/cashes/list")).map((row) => row.unique_id);
  const banks = (await get("/banks/list")).map((row) => row.unique_id);

  // Plans that started a year ago: some students are paid up, some late, some never paid.
  const ids = [];
  if (built) {
    const list = await get("/registration/certain/list?page=1&limit=100000");
    ids.push(...list.results.map((row) => row.id));
    console.log(`kept data set: ${ids.length} students`);
  }
  const created = await inLanes(built ? 0 : students, async (i) => {
    const cls = classes[i % classes.length];
    const branch = branches.find((b) => b.classes_id === cls.id);
    const start = new Date(Date.now() - (300 + (i % 90)) * 86_400_000)
      .toISOString()
      .slice(0, 10);
    const res = await s.api.post(
      "/registration/certain/new/create",
      {
        registration_application_id: company,
        identity: String(50000000000 + i),
        name_lastname: `Öğrenci ${i}`,
        date_of_birth: "2011-03-04",
        email: `ogrenci${i}@ornek.com.tr`,
        phone: "5321234567",
        parent_phone: `53298${String(i).padStart(5, "0")}`,
        active_period: String(periods[i % periods.length].id),
        class: String(cls.id),
        class_branch: String(branch.id),
        payment_method: String(cash.id),
        payment_installment: String(twelve.id),
        registration_fee: String(12000 + (i % 7) * 1200),
        monthly_date: String(1 + (i % 28)),
        installment_maturity_range: "1",
        first_installment_date: start,
        address: "Atatürk Cad. No: 1",
        isUpdate: false,
      },
      auth,
    );
    if (res.status === 200) ids.push(res.data[0].id);
    return res;
  });
  if (!built)
    console.log(
      `setup: ${ids.length} students with 12-instalment plans in ${created.seconds.toFixed(1)} s` +
        (created.refused ? `, ${created.refused} refused` : ""),
    );

  // Every student pays some instalments: none, a few, or all twelve, cash or bank, over the past year.
  const perStudent = Math.ceil(payments / ids.length);
  const paid = await inLanes(built ? 0 : payments, (i) => {
    const student = ids[i % ids.length];
    const round = Math.floor(i / ids.length);
    const bank = i % 3 === 0;
    const day = new Date(Date.now() - (290 - round * 20) * 86_400_000)
      .toISOString()
      .slice(0, 10);
    return s.api.post(
      "/payments/create",
      {
        registration_id: student,
        payment_method_id: bank ? bankMethod.id : cash.id,
        transaction_date: day,
        payment_note: `Taksit ${round + 1}`,
        expiration_date: "",
        bank_id: bank ? banks[i % banks.length] : null,
        cash_id: bank ? null : registers[i % registers.length],
        price: 1000 + (i % 7) * 100,
        selectedInstallments: [],
        differentPrice: true,
        invoicePermission: false,
        deduct_from_installment: false,
        payment_id: company,
      },
      auth,
    );
  });
  if (!built) {
    console.log(
      `setup: ${payments} payments (${perStudent} per student at most) in ${paid.seconds.toFixed(1)} s: ` +
        `${Math.round(payments / paid.seconds)} payments/s${paid.refused ? `, ${paid.refused} refused` : ""}`,
    );
    if (kept) writeFileSync(join(kept, "built"), `${students} ${payments}\n`);
  }

  const list = await median(20, () =>
    s.api.get(
      `/payments/list?payment_id=${company}&page=1&limit=10&sortBy=desc&payment_method_id=${cash.id}` +
        `&active_period=${periods[1].id}&start_date=2026-01-01&end_date=2026-12-31`,
      auth,
    ),
  );
  console.log(
    `payments list, first page, method + period + dates: median ${list} ms`,
  );
  const plain = await median(20, () =>
    s.api.get(
      `/payments/list?payment_id=${company}&page=1&limit=10&sortBy=desc`,
      auth,
    ),
  );
  console.log(`payments list, first page, no filters: median ${plain} ms`);

  const overdue = await s.api.get(
    `/payments/debt/list?company_id=${company}&page=1&limit=10&is_active_period=false`,
    auth,
  );
  const debt = await median(10, () =>
    s.api.get(
      `/payments/debt/list?company_id=${company}&page=1&limit=10&is_active_period=false`,
      auth,
    ),
  );
  console.log(
    `overdue list with stats (${overdue.data.totalResults} late students, ${overdue.data.stats.total_balance} TL): ` +
      `median ${debt} ms`,
  );
  const completed = await median(10, () =>
    s.api.get(
      `/payments/completed/list?company_id=${company}&page=1&limit=10`,
      auth,
    ),
  );
  console.log(`completed list: median ${completed} ms`);

  // One collection as the sheet makes it, then what the receipt needs: the list row and the remaining debt.
  let n = 0;
  const collection = await median(20, async () => {
    const student = ids[n++ % ids.length];
    const plan = await get(
      `/payments/installment/list?registration_id=${student}`,
    );
    const open = plan.find((row) => !row.isPay);
    const res = await s.api.post(
      "/payments/create",
      {
        registration_id: student,
        payment_method_id: cash.id,
        transaction_date: new Date(Date.now() + 3 * 3600e3)
          .toISOString()
          .slice(0, 10),
        payment_note: "Ölçüm tahsilatı",
        expiration_date: "",
        bank_id: null,
        cash_id: registers[0],
        price: open ? open.remainingAmount : 100,
        selectedInstallments: open ? [open] : [],
        differentPrice: !open,
        invoicePermission: false,
        deduct_from_installment: false,
        payment_id: company,
      },
      auth,
    );
    if (res.status !== 200) throw new Error(JSON.stringify(res.data));
    await Promise.all([
      s.api.get(
        `/payments/list?payment_id=${company}&page=1&limit=10&sortBy=desc`,
        auth,
      ),
      s.api.post(
        "/payments/debt/inquiry",
        { registration_id: student, payment_id: company },
        auth,
      ),
    ]);
  });
  console.log(
    `one collection (plan, create, list page, debt for the receipt): median ${collection} ms`,
  );
} finally {
  await s.stop({ keepData: Boolean(kept) });
}
