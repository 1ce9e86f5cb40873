// Electronic-archive invoices over real HTTPS, relayed by the services to the tax-portal stand-in:
// credentials kept sealed, drafts recomputed in whole kuruş, signing with the code from the portal's
// outbox, deleting and cancelling, the documents read back with readers that are not ours, and every
// portal failure answered with a Turkish message and no half-made invoice or payment.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { ADMIN, startServices } from './support.mjs';
import { identityNumber, listDay, portalArgs, portalPort, startTaxPortal } from './tax-portal.mjs';

const PORTAL_USER = '44445555';
const PORTAL_PASSWORD = 'Gizli-Parola-7391';

let s;
let portal;
let auth;
let company;
let look;
let handle;
let nextStudent = 123456700;
// Every answer the panel received, to look for the password in.
const answers = [];

const api = {
  async get(path, params = {}) {
    const res = await s.api.get(path, { ...auth, params: { company_id: company, ...params } });
    answers.push(JSON.stringify(res.data));
    return res;
  },
  async post(path, body = {}, options = {}) {
    const res = await s.api.post(path, { company_id: company, ...body }, { ...auth, ...options });
    answers.push(typeof res.data === 'string' ? res.data : JSON.stringify(res.data ?? ''));
    return res;
  },
};
const creds = () => ({ username: PORTAL_USER, password: handle });
const today = listDay(0);
const isoToday = new Date(Date.now() + 3 * 3600e3).toISOString().slice(0, 10);

before(async () => {
  const port = await portalPort();
  s = await startServices({ args: portalArgs(port) });
  portal = await startTaxPortal({ dataDir: s.dir, port, ca: s.ca });
  await portal.control('/_local/users', { userid: PORTAL_USER, sifre: PORTAL_PASSWORD, vkn: '1234567890' });
  const session = await s.login(ADMIN);
  auth = s.auth(session);
  company = session.user.company_id;
  const get = async (path) => (await api.get(path)).data;
  const cls = (await get('/classes/list'))[0];
  const methods = await get('/paymentmethod/list');
  look = {
    cls,
    branch: (await get('/classesBranch/list')).find((b) => b.classes_id === cls.id),
    period: (await get('/periods/list')).find((p) => p.is_active),
    three: (await get('/paymentinstallment/list')).find((o) => o.number_of_installments === 3),
    cash: methods.find((m) => m.is_cash),
    register: (await get('/cashes/list'))[0].unique_id,
  };
});

after(async () => {
  await portal?.stop();
  await s?.stop();
});

async function student(name) {
  const first = new Date(Date.now() - 20 * 86400e3).toISOString().slice(0, 10);
  const res = await api.post('/registration/certain/new/create', {
    registration_application_id: company,
    identity: identityNumber(nextStudent++),
    name_lastname: name,
    date_of_birth: '2012-04-05',
    email: 'ogrenci@ornek.com.tr',
    phone: '5321234567',
    parent_phone: '5329876543',
    active_period: String(look.period.id),
    class: String(look.cls.id),
    class_branch: String(look.branch.id),
    payment_method: String(look.cash.id),
    payment_installment: String(look.three.id),
    registration_fee: '3000',
    monthly_date: '1',
    installment_maturity_range: '1',
    first_installment_date: first,
    address: 'Atatürk Cad. No: 5, Çankaya',
    isUpdate: false,
  });
  assert.equal(res.status, 200, JSON.stringify(res.data));
  return res.data[0].id;
}

const pay = (registrationId, price, invoicePermission) =>
  s.api.post(
    '/payments/create',
    {
      registration_id: registrationId,
      payment_method_id: look.cash.id,
      transaction_date: isoToday,
      payment_note: 'Eylül taksiti',
      expiration_date: '',
      bank_id: null,
      cash_id: look.register,
      price,
      selectedInstallments: [],
      differentPrice: true,
      invoicePermission,
      deduct_from_installment: false,
      payment_id: company,
    },
    auth,
  );

async function registerBalance() {
  const rows = (await api.get('/cashes/list')).data;
  return rows.find((row) => row.unique_id === look.register).bakiye;
}

const line = (name, quantity, unitPrice, vatRate) => ({ name, quantity, unitPrice, unitType: 'C62', vatRate });
const draftBody = (products, extra = {}) => ({
  date: isoToday,
  time: '10:15:00',
  buyerFirstName: 'Ayşe Nur',
  buyerLastName: 'Yılmaz',
  taxOrIdentityNumber: identityNumber(234567891),
  fullAddress: 'Kızılay, Ankara',
  email: 'veli@ornek.com.tr',
  city: 'Ankara',
  district: 'Çankaya',
  phoneNumber: 5321112233,
  note: 'Deneme faturası',
  base: 20,
  invoiceType: 'SATIS',
  country: 'Türkiye',
  currency: 'TRY',
  // What the panel computed is not trusted: the services recompute from the lines.
  paymentPrice: 1,
  productsTotalPrice: 1,
  includedTaxesTotalPrice: 1,
  calculatedVAT: 1,
  products,
  ...creds(),
  ...extra,
});

const issued = async (params = {}) =>
  api.get('/payments/gib/company/invoices', {
    approvalStatus: 'all',
    startDate: today,
    endDate: today,
    ...creds(),
    ...params,
  });
const rowOf = async (uuid) => (await issued()).data.find((row) => row.uuid === uuid);
const portalState = async () => portal.control('/_local/state');

async function sms() {
  const res = await api.post('/payments/gib/draft-invoice-send-sms', creds());
  assert.equal(res.status, 200, JSON.stringify(res.data));
  assert.equal(res.data.message, 'İmzalama için sms gönderildi.');
  const message = (await portal.outbox()).find((item) => item.oid === res.data.operationId);
  return { operationId: res.data.operationId, code: message.code };
}

describe('portal credentials', () => {
  test('a password the portal refuses is not kept; the panel then gets no credentials', async () => {
    const res = await api.post('/payments/gib/settings/update', { username: PORTAL_USER, password: 'yanlis' });
    assert.equal(res.status, 400);
    assert.match(res.data.message, /kullanıcı kodunu veya şifreyi kabul etmedi/);
    assert.deepEqual((await api.get('/payments/gib/auth')).data, {});
    assert.equal((await api.get('/payments/gib/settings')).data.verified, false);
  });

  test('saved credentials give the panel a handle, never the password', async () => {
    const res = await api.post('/payments/gib/settings/update', { username: PORTAL_USER, password: PORTAL_PASSWORD });
    assert.equal(res.status, 200, JSON.stringify(res.data));
    const answer = (await api.get('/payments/gib/auth')).data;
    assert.equal(answer.username, PORTAL_USER);
    assert.match(answer.password, /^gib-[0-9a-f]{48}$/);
    handle = answer.password;
    assert.deepEqual((await api.get('/payments/gib/settings')).data, {
      configured: true,
      username: PORTAL_USER,
      verified: true,
    });
  });

  test('a call echoing anything but the handle is refused', async () => {
    const res = await issued({ password: PORTAL_PASSWORD });
    assert.equal(res.status, 400);
    assert.match(res.data.message, /GİB erişim bilgileriniz değişti/);
  });
});

describe('draft amounts in whole kuruş', () => {
  const cases = [
    { name: '3 × 33,33 at 20 %', lines: [line('Kurs', 3, 33.33, 20)], net: '99.99', tax: '20.00', pay: '119.99' },
    {
      name: '2 × 0,05 at 10 %: each line rounds its own tax up',
      lines: [line('Defter', 1, 0.05, 10), line('Kalem', 1, 0.05, 10)],
      net: '0.10',
      tax: '0.02',
      pay: '0.12',
    },
    { name: '0,49 at 1 % carries no tax', lines: [line('Fotokopi', 1, 0.49, 1)], net: '0.49', tax: '0.00', pay: '0.49' },
    { name: 'an empty quantity counts as one', lines: [line('Servis', '', '100', 20)], net: '100.00', tax: '20.00', pay: '120.00' },
    { name: 'a unit price of 1,005 rounds half up', lines: [line('Yemek', 2, '1.005', 0)], net: '2.02', tax: '0.00', pay: '2.02' },
  ];
  for (const { name, lines, net, tax, pay } of cases)
    test(name, async () => {
      const res = await api.post('/payments/gib/draft-invoice', draftBody(lines));
      assert.equal(res.status, 200, JSON.stringify(res.data));
      assert.equal(res.data.message, 'Taslak faturanız başarıyla oluşturuldu. Faturanızı imzalamanız gerekmektedir.');
      assert.deepEqual(
        [res.data.productsTotalPrice, res.data.calculatedVAT, res.data.paymentPrice].map(Number),
        [net, tax, pay].map(Number),
      );
      // The portal checks the figures against the lines itself and keeps what it was sent.
      const kept = (await portalState()).find((inv) => inv.ettn === res.data.uuid);
      assert.deepEqual([kept.net, kept.tax, kept.payable], [net, tax, pay].map((v) => Math.round(Number(v) * 100)));
      assert.equal((await rowOf(res.data.uuid)).approvalStatus, 'Onaylanmadı');
    });

  test('refused drafts reach nothing', async () => {
    const before = (await portalState()).length;
    const refused = [
      [draftBody([line('Kurs', 1, 10, 18)]), /Vergi oranını seçiniz/],
      [draftBody([]), /zorunlu olan tüm alanları/],
      [draftBody([line('Kurs', 1, 10, 20)], { taxOrIdentityNumber: '12345678901' }), /T\.C\. kimlik numarası geçersiz/],
      [
        draftBody([line('Kurs', 1, 10, 20)], { taxOrIdentityNumber: '1234567891', buyerTitle: 'Ltd', taxOffice: 'Çankaya' }),
        /Vergi numarası geçersiz/,
      ],
      [draftBody([line('Kurs', 1, 10, 20)], { email: 'veli@' }), /geçerli bir e-posta/],
      [draftBody([line('Kurs', 1, 10, 20)], { date: '' }), /Fatura düzenleme tarihi/],
    ];
    for (const [body, message] of refused) {
      const res = await api.post('/payments/gib/draft-invoice', body);
      assert.equal(res.status, 400, JSON.stringify(res.data));
      assert.match(res.data.message, message);
    }
    assert.equal((await portalState()).length, before);
  });
});

describe('signing, deleting and cancelling', () => {
  let uuid;
  before(async () => {
    uuid = (await api.post('/payments/gib/draft-invoice', draftBody([line('Kurs', 1, 500, 10)]))).data.uuid;
  });

  test('a wrong code leaves the draft unsigned; the right one signs it once', async () => {
    const row = await rowOf(uuid);
    const { operationId, code } = await sms();
    const wrong = await api.post('/payments/gib/draft-invoice-approve', {
      ...creds(),
      sms_code: code === '000000' ? '111111' : '000000',
      operationId,
      invoicesToBeSigned: [{ ...row, ...creds(), operationId }],
    });
    assert.equal(wrong.status, 400);
    assert.match(wrong.data.message, /SMS şifresi hatalı/);
    assert.equal((await rowOf(uuid)).approvalStatus, 'Onaylanmadı');

    const signed = await api.post('/payments/gib/draft-invoice-approve', {
      ...creds(),
      sms_code: code,
      operationId,
      invoicesToBeSigned: [{ ...row, ...creds(), operationId }],
    });
    assert.equal(signed.status, 200, JSON.stringify(signed.data));
    assert.equal(signed.data.message, 'Fatura başarıyla imzalandı.');
    assert.equal((await rowOf(uuid)).approvalStatus, 'Onaylandı');

    const again = await api.post('/payments/gib/draft-invoice-approve', {
      ...creds(),
      sms_code: code,
      operationId,
      invoicesToBeSigned: [row],
    });
    assert.equal(again.status, 400);
    assert.match(again.data.message, /daha önce kullanılmış/);
  });

  test('an expired code is refused', async () => {
    const other = (await api.post('/payments/gib/draft-invoice', draftBody([line('Kurs', 1, 5, 10)]))).data.uuid;
    const { operationId, code } = await sms();
    await portal.control('/_local/expire-codes', {});
    const res = await api.post('/payments/gib/draft-invoice-approve', {
      ...creds(),
      sms_code: code,
      operationId,
      invoicesToBeSigned: [await rowOf(other)],
    });
    assert.equal(res.status, 400);
    assert.match(res.data.message, /süresi dolmuş/);
    assert.equal((await rowOf(other)).approvalStatus, 'Onaylanmadı');
  });

  test('lists filter by status and take the range inclusively', async () => {
    const signedOnly = (await issued({ approvalStatus: '1' })).data;
    const draftsOnly = (await issued({ approvalStatus: '0' })).data;
    assert.ok(signedOnly.some((row) => row.uuid === uuid));
    assert.ok(!draftsOnly.some((row) => row.uuid === uuid));
    assert.ok(draftsOnly.length > 0 && draftsOnly.every((row) => row.approvalStatus === 'Onaylanmadı'));
    assert.deepEqual((await issued({ startDate: listDay(-3), endDate: listDay(-1) })).data, []);
    assert.ok((await issued({ startDate: listDay(-3), endDate: today })).data.some((row) => row.uuid === uuid));
    const bad = await issued({ startDate: '2026-01-01' });
    assert.equal(bad.status, 400);
  });

  test('invoices issued to the institution are listed with their issuer', async () => {
    await portal.control('/_local/received', { userid: PORTAL_USER, count: 2, date: listDay(-1) });
    const received = (
      await api.get('/payments/gib/company/listing-invoices', {
        approvalStatus: 'all',
        startDate: listDay(-1),
        endDate: listDay(-1),
        ...creds(),
      })
    ).data;
    assert.equal(received.length, 2);
    assert.match(received[0].buyerTitleOrFullName, /^Tedarikçi \d+ Ltd\. Şti\.$/);
    assert.equal(received[0].taxOrIdentityNumber, '7750409379');
  });

  test('the documents: UBL-TR XML, the HTML view and a ZIP holding both', async () => {
    const request = { ...creds(), invoiceOrUuid: uuid, approvalStatus: '1' };
    const xml = await api.post('/payments/gib/company/invoice-xml', request, { responseType: 'text' });
    assert.equal(xml.status, 200);
    const fields = spawnSync(
      'python3',
      [
        '-c',
        `import sys, xml.etree.ElementTree as ET
ns = {'cbc': 'urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2',
      'cac': 'urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2'}
root = ET.fromstring(sys.stdin.read().encode())
print(root.tag.split('}')[1])
for path in ['cbc:UBLVersionID', 'cbc:CustomizationID', 'cbc:ProfileID', 'cbc:UUID', 'cbc:InvoiceTypeCode',
             'cac:AccountingCustomerParty/cac:Party/cac:PartyIdentification/cbc:ID',
             'cac:TaxTotal/cbc:TaxAmount', 'cac:LegalMonetaryTotal/cbc:PayableAmount']:
    print(root.find(path, ns).text)`,
      ],
      { input: xml.data, encoding: 'utf8' },
    );
    assert.equal(fields.status, 0, fields.stderr);
    assert.deepEqual(fields.stdout.trim().split('\n'), [
      'Invoice',
      '2.1',
      'TR1.2',
      'EARSIVFATURA',
      uuid,
      'SATIS',
      identityNumber(234567891),
      '50.00',
      '550.00',
    ]);

    const html = await api.post('/payments/gib/company/invoice-html', { ...request, print: false }, { responseType: 'text' });
    assert.match(html.data, /Ödenecek Tutar: 550\.00/);

    const zip = await api.post('/payments/gib/company/invoice-zip', request, { responseType: 'arraybuffer' });
    assert.equal(zip.status, 200);
    assert.match(zip.headers['content-disposition'], new RegExp(`filename="${uuid}\\.zip"`));
    const listing = spawnSync(
      'python3',
      ['-c', 'import sys, zipfile, io; z = zipfile.ZipFile(io.BytesIO(sys.stdin.buffer.read())); z.testzip(); print("\\n".join(sorted(z.namelist())))'],
      { input: Buffer.from(zip.data) },
    );
    assert.equal(listing.status, 0, String(listing.stderr));
    assert.deepEqual(String(listing.stdout).trim().split('\n'), [`${uuid}.html`, `${uuid}.xml`]);

    const link = await api.post('/payments/gib/company/invoice-download-url', request, { responseType: 'text' });
    const path = new URL(link.data).pathname.replace(/^\/v1/, '');
    const first = await s.api.get(path, { responseType: 'arraybuffer' });
    assert.equal(first.status, 200);
    assert.equal(first.headers['content-type'], 'application/zip');
    assert.equal((await s.api.get(path)).status, 404, 'a link works once');
  });

  test('a signed invoice cannot be deleted, only cancelled, and stays listed as cancelled', async () => {
    const row = await rowOf(uuid);
    const asDraft = await api.post('/payments/gib/draft-invoice-delete', {
      ...creds(),
      reason_for_deletion: 'Yanlış tutar',
      billing_information: { ...row, approvalStatus: 'Onaylanmadı', ...creds() },
    });
    assert.equal(asDraft.status, 400);
    assert.match(asDraft.data.message, /Onaylanmış belgeler silinemez/);

    const noReason = await api.post('/payments/gib/draft-invoice-delete', { ...creds(), billing_information: row });
    assert.equal(noReason.status, 400);
    assert.equal(noReason.data.message, 'Lütfen fatura silme nedenini belirtin.');

    const cancelled = await api.post('/payments/gib/draft-invoice-delete', {
      ...creds(),
      reason_for_deletion: 'Yanlış tutar',
      billing_information: { ...row, ...creds() },
    });
    assert.equal(cancelled.status, 200, JSON.stringify(cancelled.data));
    assert.equal(cancelled.data.message, 'Fatura başarıyla iptal edildi.');
    assert.equal((await rowOf(uuid)).approvalStatus, 'İptal Edildi');
  });
});

describe('invoices of payments', () => {
  let registrationId;
  before(async () => {
    registrationId = await student('Deniz Ali Korkmaz');
  });

  test('a payment with the switch on keeps its draft; one invoice per payment; deleting the draft frees it', async () => {
    const res = await pay(registrationId, 1100, true);
    assert.equal(res.status, 200, JSON.stringify(res.data));
    const paymentId = res.data.id;
    const uuid = res.data.invoice_number;
    assert.ok(uuid);
    const kept = (await portalState()).find((inv) => inv.ettn === uuid);
    assert.deepEqual([kept.aliciAdi, kept.aliciSoyadi, kept.payable, kept.not], ['Deniz Ali', 'Korkmaz', 110000, 'Eylül taksiti']);

    // A second draft for the same payment, as a double click would send it, is refused.
    const second = await api.post('/payments/gib/draft-invoice', draftBody([line('Kurs', 1, 1000, 10)], { payment_row_id: paymentId }));
    assert.equal(second.status, 409);
    const drafts = (await portalState()).filter((inv) => inv.aliciSoyadi === 'Korkmaz');
    assert.equal(drafts.length, 1);

    const invoices = (await api.get('/payments/gib/student/invoices', { student_id: registrationId })).data.invoices;
    assert.equal(invoices.length, 1);
    assert.equal(invoices[0].payment_id, paymentId);
    assert.equal(invoices[0].approvalStatus, 'Onaylanmadı');
    const preview = await api.post(
      '/payments/gib/company/invoice-html',
      { ...creds(), invoiceOrUuid: uuid, approvalStatus: 'auto', print: false },
      { responseType: 'text' },
    );
    assert.match(preview.data, /Deniz Ali Korkmaz/);

    // An invoiced payment cannot be deleted; deleting its draft clears the link.
    assert.equal((await s.api.post('/payments/delete', { id: paymentId, payment_id: company }, auth)).status, 409);
    const row = await rowOf(uuid);
    const deleted = await api.post('/payments/gib/draft-invoice-delete', {
      ...creds(),
      reason_for_deletion: 'Hatalı kayıt',
      billing_information: { ...row, ...creds() },
    });
    assert.equal(deleted.data.message, 'Taslak fatura başarıyla silindi.');
    const list = (await s.api.get('/payments/list', { ...auth, params: { payment_id: company, registration_id: registrationId } })).data;
    assert.ok(!list.results.find((p) => p.id === paymentId).invoice_number);
    assert.equal(await rowOf(uuid), undefined);
  });
});

describe('portal failures', () => {
  let registrationId;
  before(async () => {
    registrationId = await student('Portal Arıza');
  });

  const failures = [
    { mode: 'maintenance', status: 503, message: /hizmet vermiyor \(bakım/ },
    { mode: 'timeout', status: 503, message: /zamanında yanıt vermedi/ },
  ];
  for (const { mode, status, message } of failures)
    test(`${mode}: a payment with the switch on is refused and no balance moves`, async () => {
      const balance = await registerBalance();
      const drafts = (await portalState()).length;
      const count = (await s.api.get('/payments/list', { ...auth, params: { payment_id: company, registration_id: registrationId } })).data.totalResults;
      await portal.fail(mode, { commands: ['EARSIV_PORTAL_FATURA_OLUSTUR'], times: 1 });
      const res = await pay(registrationId, 250, true);
      assert.equal(res.status, status, JSON.stringify(res.data));
      assert.match(res.data.message, message);
      assert.equal(await registerBalance(), balance);
      const after = (await s.api.get('/payments/list', { ...auth, params: { payment_id: company, registration_id: registrationId } })).data.totalResults;
      assert.equal(after, count);
      assert.equal((await portalState()).length, drafts);
    });

  test('maintenance on a list answers 503 with the Turkish message', async () => {
    await portal.fail('maintenance', { commands: ['EARSIV_PORTAL_TASLAKLARI_GETIR'], times: 1 });
    const res = await issued();
    assert.equal(res.status, 503);
    assert.match(res.data.message, /GİB e-Arşiv portalı şu anda hizmet vermiyor/);
    assert.equal((await issued()).status, 200);
  });

  test('a session the portal ended mid-flow is renewed without the user noticing', async () => {
    const { operationId, code } = await sms();
    const uuid = (await api.post('/payments/gib/draft-invoice', draftBody([line('Kurs', 2, 75, 20)]))).data.uuid;
    await portal.control('/_local/expire-sessions', {});
    const res = await api.post('/payments/gib/draft-invoice-approve', {
      ...creds(),
      sms_code: code,
      operationId,
      invoicesToBeSigned: [await rowOf(uuid)],
    });
    assert.equal(res.status, 200, JSON.stringify(res.data));
    assert.equal((await rowOf(uuid)).approvalStatus, 'Onaylandı');
  });

  test('a password changed on the portal gives the credential message and makes nothing', async () => {
    await portal.control('/_local/users', { userid: PORTAL_USER, sifre: 'baska-parola' });
    await portal.control('/_local/expire-sessions', {});
    const drafts = (await portalState()).length;
    const res = await api.post('/payments/gib/draft-invoice', draftBody([line('Kurs', 1, 10, 20)]));
    assert.equal(res.status, 400);
    assert.match(res.data.message, /kullanıcı kodunu veya şifreyi kabul etmedi/);
    assert.equal((await portalState()).length, drafts);
    await portal.control('/_local/users', { userid: PORTAL_USER, sifre: PORTAL_PASSWORD });
  });

  test('the portal speaks its own protocol: bad sign-in, ended session, duplicate id, bad number', async () => {
    const form = (fields) => new URLSearchParams(fields).toString();
    const login = async (sifre) =>
      (await portal.http.post('/earsiv-services/assos-login', form({ assoscmd: 'anologin', userid: PORTAL_USER, sifre, rtype: 'json' }))).data;
    assert.equal((await login('yanlis')).error, '1');
    const { token } = await login(PORTAL_PASSWORD);
    const dispatch = async (cmd, jp, t = token) =>
      (await portal.http.post('/earsiv-services/dispatch', form({ cmd, callid: 'x', pageName: 'P', token: t, jp: JSON.stringify(jp) }))).data;
    const existing = (await portalState())[0];
    const duplicate = await dispatch('EARSIV_PORTAL_FATURA_OLUSTUR', { faturaUuid: existing.ettn, faturaTarihi: today, vknTckn: '11111111111' });
    assert.match(duplicate.messages[0].text, /daha önce bir belge düzenlenmiştir/);
    const badNumber = await dispatch('EARSIV_PORTAL_FATURA_OLUSTUR', { faturaTarihi: today, vknTckn: '1234567891' });
    assert.match(badNumber.messages[0].text, /VKN\/TCKN geçersiz/);
    await portal.http.post('/earsiv-services/assos-login', form({ assoscmd: 'logout', token }));
    assert.match((await dispatch('EARSIV_PORTAL_TASLAKLARI_GETIR', {})).messages[0].text, /Oturum zamanaşımına/);
    await portal.fail('maintenance', { times: 1 });
    const down = await portal.http.post('/earsiv-services/assos-login', form({ assoscmd: 'anologin' }));
    assert.equal(down.status, 503);
    assert.match(down.headers['content-type'], /text\/html/);
  });
});

describe('the password at rest', () => {
  test('neither the database files, nor the logs, nor any answer holds the password', async () => {
    const files = readdirSync(s.dir).filter((name) => name.startsWith('kelvora.db'));
    assert.ok(files.length > 0);
    for (const name of files) assert.ok(!readFileSync(join(s.dir, name)).includes(PORTAL_PASSWORD), name);
    assert.ok(!s.stderr().includes(PORTAL_PASSWORD), 'log');
    assert.ok(!s.stdout().includes(PORTAL_PASSWORD), 'log');
    assert.ok(answers.length > 20);
    for (const answer of answers) assert.ok(!answer.includes(PORTAL_PASSWORD));
    // The sealed password opens with the data folder's key only for this institution.
    const dump = spawnSync('sqlite3', [join(s.dir, 'kelvora.db'), '.dump gib_credentials'], { encoding: 'utf8' });
    assert.match(dump.stdout, /'a1:/);
  });
});
