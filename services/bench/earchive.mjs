// Electronic-archive invoices through the tax-portal stand-in: the issued list of a month holding 2,000
// invoices (relayed, mapped and answered as the panel reads it), and one invoice drafted, its signing code
// requested and the draft signed, end to end over HTTPS.
import { performance } from "node:perf_hooks";
import { ADMIN, startServices } from "../tests/contract/support.mjs";
import { listDay, portalArgs, portalPort, startTaxPortal } from "../tests/contract/tax-portal.mjs";

const count = Number(process.argv[2] ?? 2000);
const rounds = Number(process.argv[3] ?? 20);
const port = await portalPort();
const s = await startServices({ args: portalArgs(port, 15000) });
const portal = await startTaxPortal({ dataDir: s.dir, port, ca: s.ca });
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const time = async (work) => {
  const started = performance.now();
  const result = await work();
  return [performance.now() - started, result];
};
try {
  await portal.control("/_local/users", { userid: "77778888", sifre: "olcum-sifresi" });
  const session = await s.login(ADMIN);
  const auth = s.auth(session);
  const company = session.user.company_id;
  const post = (path, body, options = {}) =>
    s.api.post(path, { company_id: company, ...body }, { ...auth, ...options });
  const saved = await post("/payments/gib/settings/update", { username: "77778888", password: "olcum-sifresi" });
  if (saved.status !== 200) throw new Error(JSON.stringify(saved.data));
  const credentials = (await s.api.get(`/payments/gib/auth?company_id=${company}`, auth)).data;
  // The month's invoices, spread over its days.
  const days = 28;
  for (let day = 0; day < days; day += 1)
    await portal.control("/_local/bulk", {
      userid: "77778888",
      count: Math.floor(count / days) + (day < count % days ? 1 : 0),
      date: listDay(-day),
    });

  const listTimes = [];
  let listed = 0;
  for (let i = 0; i < rounds; i += 1) {
    const [ms, res] = await time(() =>
      s.api.get("/payments/gib/company/invoices", {
        ...auth,
        params: { company_id: company, approvalStatus: "all", startDate: listDay(-(days - 1)), endDate: listDay(0), ...credentials },
      }),
    );
    if (res.status !== 200) throw new Error(JSON.stringify(res.data));
    listed = res.data.length;
    listTimes.push(ms);
  }
  console.log(`issued list of ${listed} invoices: median ${median(listTimes).toFixed(1)} ms over ${rounds} calls`);

  const draftTimes = [];
  const signTimes = [];
  for (let i = 0; i < rounds; i += 1) {
    const [draftMs, draft] = await time(() =>
      post("/payments/gib/draft-invoice", {
        ...credentials,
        date: new Date(Date.now() + 3 * 3600e3).toISOString().slice(0, 10),
        time: "10:00:00",
        buyerFirstName: "Ölçüm",
        buyerLastName: `Öğrenci ${i}`,
        taxOrIdentityNumber: "11111111111",
        invoiceType: "SATIS",
        country: "Türkiye",
        currency: "TRY",
        products: [{ name: "Eğitim Hizmeti", quantity: 3, unitPrice: 33.33, unitType: "C62", vatRate: 20 }],
      }),
    );
    if (draft.status !== 200) throw new Error(JSON.stringify(draft.data));
    draftTimes.push(draftMs);
    const row = {
      uuid: draft.data.uuid,
      documentNumber: "",
      taxOrIdentityNumber: "11111111111",
      titleOrFullName: `Ölçüm Öğrenci ${i}`,
      documentDate: "",
      documentType: "FATURA",
      approvalStatus: "Onaylanmadı",
    };
    const [signMs, signed] = await time(async () => {
      const sms = await post("/payments/gib/draft-invoice-send-sms", credentials);
      const code = (await portal.outbox()).find((item) => item.oid === sms.data.operationId).code;
      return post("/payments/gib/draft-invoice-approve", {
        ...credentials,
        sms_code: code,
        operationId: sms.data.operationId,
        invoicesToBeSigned: [row],
      });
    });
    if (signed.status !== 200) throw new Error(JSON.stringify(signed.data));
    signTimes.push(signMs);
  }
  console.log(
    `one draft: median ${median(draftTimes).toFixed(1)} ms; its SMS code and signing: median ${median(signTimes).toFixed(1)} ms (${rounds} invoices)`,
  );
} finally {
  await portal.stop();
  await s.stop();
}
