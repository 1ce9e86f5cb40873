// The sign-in calls over real HTTPS: each call's success and failure forms,
// the token rules, registration's field messages, branch change and scoping.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import {
  ADMIN,
  FINANCE,
  MAINTENANCE,
  TWO_FACTOR,
  isErrorBody,
  latestCode,
  startServices,
} from './support.mjs';

let s;
before(async () => {
  s = await startServices();
});
after(async () => {
  await s?.stop();
});

// The panel points a registration failure at a field by these words, in order.
const FIELD_RULES = [
  ['doğrulama kod', 'phone_code'],
  ['zaten mevcut', 'email'],
  ['email', 'email'],
  ['telefon', 'contact_phone'],
  ['web site', 'web_site'],
  ['vergi', 'tax_number'],
  ['firma adı', 'company_name'],
  ['davet kodu', 'invitation_code'],
  ['şifre', 'password'],
];
const fieldOf = (message) =>
  FIELD_RULES.find(([words]) => message.toLocaleLowerCase('tr').includes(words))?.[1];

let phoneCounter = 0;
const newPhone = () => `55${String(10000000 + phoneCounter++ * 7919).slice(-8)}`;

async function phoneCode(phone) {
  const res = await s.api.post('/company/register/phone-code', { contact_phone: phone });
  assert.equal(res.status, 200, JSON.stringify(res.data));
  const sms = (await s.outbox()).find((item) => item.to === phone && item.channel === 'sms');
  return /(\d{6})/.exec(sms.text)[1];
}

function registration(overrides = {}) {
  return {
    contact_name: 'Zehra',
    contact_surname: 'Kılıçarslan',
    contact_phone: overrides.contact_phone ?? newPhone(),
    email: `kurum${phoneCounter}@ornek.test`,
    tax_number: 4840847211,
    company_name: 'Güneş Kurs Merkezi',
    password: 'Guclu.Sifre1',
    changepassword: 'Guclu.Sifre1',
    is_invite: false,
    invitation_code: '',
    phone_code: '000000',
    ...overrides,
  };
}

describe('login', () => {
  test('answers tokens, the session user and site flags', async () => {
    const answer = await s.login(ADMIN);
    for (const kind of ['access', 'refresh']) {
      assert.match(answer.tokens[kind].token, /^[A-Za-z0-9_-]{43}$/);
      assert.ok(!Number.isNaN(Date.parse(answer.tokens[kind].expires)));
    }
    const { user } = answer;
    assert.equal(user.email, ADMIN);
    assert.equal(user.company_id, user.company.id);
    assert.equal(typeof user.company.company_name, 'string');
    assert.equal(user.company.is_maintance, false);
    assert.ok(user.branches.length >= 2 && user.branches.every((b) => b.id && b.company_name));
    assert.ok(user.authorization_keys.includes('ROLE_APPLICATIONS'));
    assert.equal(user.authorization.authorization_name, 'Yönetici');
    assert.deepEqual(answer.site, { engine: 'legacy', has_v2_pages: false });
    assert.ok(!('password_hash' in user));
  });

  test('the roles of the other seeded accounts', async () => {
    const finance = (await s.login(FINANCE)).user;
    assert.ok(finance.authorization_keys.length > 0);
    assert.ok(
      finance.authorization_keys.every((key) =>
        /^ROLE_(FINANCE|CURRENT_ACCOUNTS|BALANCE_TRANSFER|DASHBOARD|REPORTS|ACCOUNT_SETTINGS)/.test(key),
      ),
    );
    assert.ok(!finance.authorization_keys.includes('ROLE_APPLICATIONS'));
    const maintenance = (await s.login(MAINTENANCE)).user;
    assert.equal(maintenance.company.is_maintance, true);
  });

  test('wrong password, unknown address and missing fields fail with Turkish messages', async () => {
    const cases = [
      [{ email: ADMIN, password: 'Yanlis.Sifre1' }, 401],
      [{ email: 'kimse@demo.kelvora.test', password: 'Yanlis.Sifre1' }, 401],
      [{ email: ADMIN }, 400],
      [{}, 400],
    ];
    const messages = [];
    for (const [body, status] of cases) {
      const res = await s.api.post('/auth/login', body);
      assert.equal(res.status, status, JSON.stringify(body));
      assert.ok(isErrorBody(res.data));
      messages.push(res.data.message);
    }
    // An unknown address reads exactly like a wrong password.
    assert.equal(messages[0], messages[1]);
  });
});

describe('two-factor sign-in', () => {
  test('login asks for the code, which goes to the outbox and signs in once', async () => {
    const { password } = s.account(TWO_FACTOR);
    const first = await s.api.post('/auth/login', { email: TWO_FACTOR, password });
    assert.equal(first.status, 200);
    assert.equal(first.data.user.is_two_factor, true);
    assert.equal(first.data.tokens, undefined);
    const code = await latestCode(s, TWO_FACTOR);

    const wrong = await s.api.post('/auth/two-factor', { id: first.data.user.id, code: 'ZZZZZZ' });
    assert.equal(wrong.status, 401);
    assert.ok(isErrorBody(wrong.data));

    const ok = await s.api.post('/auth/two-factor', {
      id: String(first.data.user.id),
      code: code.toLowerCase(),
    });
    assert.equal(ok.status, 200, JSON.stringify(ok.data));
    assert.ok(ok.data.tokens.access.token);
    assert.equal(ok.data.user.id, first.data.user.id);

    const again = await s.api.post('/auth/two-factor', { id: first.data.user.id, code });
    assert.equal(again.status, 401, 'a code works once');
    assert.ok(
      !s.stderr().includes(code) && !s.stderr().includes(password),
      'the request log holds no codes or passwords',
    );
  });

  test('five wrong guesses use the code up', async () => {
    const { password } = s.account(TWO_FACTOR);
    const first = await s.api.post('/auth/login', { email: TWO_FACTOR, password });
    const code = await latestCode(s, TWO_FACTOR);
    for (let i = 0; i < 5; i++)
      await s.api.post('/auth/two-factor', { id: first.data.user.id, code: '222222' });
    const res = await s.api.post('/auth/two-factor', { id: first.data.user.id, code });
    assert.equal(res.status, 401);
  });
});

describe('forgotten password', () => {
  test('reset with the mailed code replaces the password and ends old sessions', async () => {
    const old = await s.login(FINANCE);
    const forgot = await s.api.post('/auth/forgot-password', { email: FINANCE });
    assert.equal(forgot.status, 200);
    assert.equal(forgot.data.email, FINANCE);
    const code = await latestCode(s, FINANCE);

    const weak = await s.api.post('/auth/reset-password', {
      email: FINANCE,
      token: code,
      password: 'sifre123',
    });
    assert.equal(weak.status, 400);
    assert.equal(
      weak.data.message,
      '8 Karakter, Bir Büyük Harf, Bir Küçük Harf, Bir Sayı ve Bir Özel Durum Karakteri İçermelidir',
    );
    const wrong = await s.api.post('/auth/reset-password', {
      email: FINANCE,
      token: 'AAAAAA',
      password: 'Yeni.Sifre42',
    });
    assert.equal(wrong.status, 400);
    assert.ok(isErrorBody(wrong.data));

    const reset = await s.api.post('/auth/reset-password', {
      email: FINANCE,
      token: code,
      password: 'Yeni.Sifre42',
    });
    assert.equal(reset.status, 200, JSON.stringify(reset.data));
    assert.equal(
      (await s.api.post('/auth/login', { email: FINANCE, password: s.account(FINANCE).password })).status,
      401,
    );
    assert.equal((await s.api.post('/auth/login', { email: FINANCE, password: 'Yeni.Sifre42' })).status, 200);
    assert.equal((await s.api.get('/company/list', s.auth(old))).status, 401);
    s.account(FINANCE).password = 'Yeni.Sifre42';
  });

  test('an unknown address gets the same answer and no mail', async () => {
    const before = (await s.outbox()).length;
    const res = await s.api.post('/auth/forgot-password', { email: 'Yok@Ornek.test' });
    assert.equal(res.status, 200);
    assert.equal(res.data.email, 'Yok@Ornek.test');
    assert.equal((await s.outbox()).length, before);
    assert.equal((await s.api.post('/auth/forgot-password', { email: 'adres-degil' })).status, 400);
  });
});

describe('institution registration', () => {
  test('the phone code answers resend_after and refuses a second request too soon', async () => {
    const phone = newPhone();
    const res = await s.api.post('/company/register/phone-code', { contact_phone: phone });
    assert.equal(res.status, 200);
    assert.equal(res.data.resend_after, 60);
    const [sms] = await s.outbox();
    assert.equal(sms.channel, 'sms');
    assert.equal(sms.to, phone);
    assert.match(sms.text, /\d{6}/);
    const again = await s.api.post('/company/register/phone-code', { contact_phone: phone });
    assert.equal(again.status, 429);
    assert.ok(isErrorBody(again.data));
    for (const bad of ['4321234567', '53212345', 'abc']) {
      assert.equal(
        (await s.api.post('/company/register/phone-code', { contact_phone: bad })).status,
        400,
        bad,
      );
    }
  });

  test('each invalid field answers 403 with a message the panel maps to that field', async () => {
    const cases = [
      [{ email: 'adres-degil' }, 'email'],
      [{ contact_phone: '4123456789' }, 'contact_phone'],
      [{ web_site: 'bu bir site değil' }, 'web_site'],
      [{ tax_number: 1234567891 }, 'tax_number'],
      [{ tax_number: '12345' }, 'tax_number'],
      [{ company_name: 'AB' }, 'company_name'],
      [{ password: 'zayif', changepassword: 'zayif' }, 'password'],
      [{ password: 'ŞİĞ.sifre1', changepassword: 'ŞİĞ.sifre1' }, 'password'],
      [{ changepassword: 'Baska.Sifre1' }, 'password'],
      [{ is_invite: true, invitation_code: 'KISA' }, 'invitation_code'],
      [{ phone_code: '123456' }, 'phone_code'],
      // What is stored is looked at only once the phone code is right.
      [{ is_invite: true, invitation_code: 'YANLISKOD1' }, 'invitation_code', 'verified'],
      [{ email: ADMIN }, 'email', 'verified'],
    ];
    for (const [overrides, field, verified] of cases) {
      const phone = newPhone();
      const code = verified ? await phoneCode(phone) : '000000';
      const body = registration({ contact_phone: phone, phone_code: code, ...overrides });
      const res = await s.api.post('/company/create', body);
      assert.equal(res.status, 403, JSON.stringify(overrides));
      assert.ok(isErrorBody(res.data));
      assert.equal(fieldOf(res.data.message), field, `${JSON.stringify(overrides)} → ${res.data.message}`);
    }
    const phone = newPhone();
    const exists = await s.api.post(
      '/company/create',
      registration({ email: ADMIN, contact_phone: phone, phone_code: await phoneCode(phone) }),
    );
    assert.match(exists.data.message.toLocaleLowerCase('tr'), /zaten mevcut/);
  });

  test('without the phone code a known and an unknown address or tax number get the same answer', async () => {
    const answers = [];
    for (const overrides of [
      { email: ADMIN },
      { email: 'hic.kayitli.degil@ornek.test' },
      { tax_number: '1234567890' }, // the seeded institutions' tax number
      { tax_number: '4840847211' },
    ]) {
      const res = await s.api.post('/company/create', registration({ phone_code: '123456', ...overrides }));
      answers.push([res.status, res.data]);
    }
    for (const answer of answers) assert.deepEqual(answer, answers[0]);
    assert.equal(fieldOf(answers[0][1].message), 'phone_code');

    // A right code is spent by a refused registration: it cannot be reused to ask again.
    const phone = newPhone();
    const body = registration({ email: ADMIN, contact_phone: phone, phone_code: await phoneCode(phone) });
    assert.equal(fieldOf((await s.api.post('/company/create', body)).data.message), 'email');
    const again = await s.api.post('/company/create', { ...body, email: 'yeni.adres@ornek.test' });
    assert.equal(fieldOf(again.data.message), 'phone_code');
  });

  test('a valid registration signs in the new institution, which sees none of the seeded data', async () => {
    const phone = newPhone();
    const code = await phoneCode(phone);
    const body = registration({
      contact_phone: phone,
      phone_code: code,
      tax_number: '0123456789',
      web_site: 'https://gunes.example.com',
    });
    const res = await s.api.post('/company/create', body);
    assert.equal(res.status, 200, JSON.stringify(res.data));
    const fresh = res.data;
    assert.ok(fresh.tokens.access.token);
    assert.equal(fresh.user.company.company_name, 'Güneş Kurs Merkezi');
    assert.equal(fresh.user.company.tax_number, '0123456789');
    const mine = fresh.user.company_id;

    const admin = await s.login(ADMIN);
    const seeded = admin.user.company_id;
    const own = await s.api.get('/registration/certain/list', {
      params: { id: mine, page: 1, limit: 10 },
      ...s.auth(fresh),
    });
    assert.equal(own.status, 200);
    assert.equal(own.data.totalResults, 0);

    // Either side naming the other's institution gets nothing.
    const probes = [
      [fresh, '/registration/certain/list', { id: seeded }],
      [fresh, '/classes/list', { company_id: seeded }],
      [fresh, '/company/list', { user_id: fresh.user.id, company_id: seeded }],
      [admin, '/banks/list', { company_id: mine }],
      [admin, '/company/list', { user_id: fresh.user.id, company_id: mine }],
    ];
    for (const [who, path, params] of probes) {
      const probe = await s.api.get(path, { params, ...s.auth(who) });
      assert.equal(probe.status, 403, `${path} ${JSON.stringify(params)}`);
      assert.ok(isErrorBody(probe.data));
      assert.ok(!JSON.stringify(probe.data).includes('results'));
    }
    const jump = await s.api.post(
      '/auth/change/branch',
      { ...admin.user, company_id: mine, company: { id: mine } },
      s.auth(admin),
    );
    assert.equal(jump.status, 403);

    const reused = await s.api.post('/company/create', body);
    assert.equal(reused.status, 403, 'neither the phone code nor the address can be used twice');
  });
});

describe('session calls', () => {
  test('branch change answers a fresh sign-in for the branch and retires the old token', async () => {
    const admin = await s.login(ADMIN);
    const branch = admin.user.branches.find((b) => b.id !== admin.user.company_id);
    const res = await s.api.post(
      '/auth/change/branch',
      { ...admin.user, company_id: branch.id, company: branch },
      s.auth(admin),
    );
    assert.equal(res.status, 200, JSON.stringify(res.data));
    assert.equal(res.data.user.company_id, branch.id);
    assert.equal(res.data.user.company.id, branch.id);
    assert.notEqual(res.data.tokens.access.token, admin.tokens.access.token);
    assert.equal((await s.api.get('/company/list', s.auth(admin))).status, 401);

    const fresh = await s.api.get('/company/list', {
      params: { user_id: admin.user.id, company_id: branch.id },
      ...s.auth(res.data),
    });
    assert.equal(fresh.status, 200);
    assert.equal(fresh.data.company.id, branch.id);
    assert.equal(fresh.data.id, admin.user.id);
    // The token is for the branch now; naming the former one is refused.
    const former = await s.api.get('/company/list', {
      params: { user_id: admin.user.id, company_id: admin.user.company_id },
      ...s.auth(res.data),
    });
    assert.equal(former.status, 403);
  });

  test('401 without a token, with an unknown one, or the refresh token', async () => {
    const admin = await s.login(ADMIN);
    for (const headers of [
      {},
      { Authorization: 'Bearer yok' },
      { Authorization: `Bearer ${admin.tokens.refresh.token}` },
      { Authorization: admin.tokens.access.token },
    ]) {
      const res = await s.api.get('/company/list', { headers });
      assert.equal(res.status, 401);
      assert.ok(isErrorBody(res.data));
    }
  });

  test('each call checks the role: the finance-only account reads debts but cannot delete a registration', async () => {
    const admin = await s.login(ADMIN);
    const finance = await s.login(FINANCE);
    const id = admin.user.company_id;
    const list = await s.api.get('/registration/certain/list', { params: { id, limit: 1 }, ...s.auth(finance) });
    assert.equal(list.status, 200, 'the payment pages pick students from the definite list');
    const student = list.data.results[0].id;

    const removal = await s.api.post(
      '/registration/delete',
      { id: student, registration_application_id: id },
      s.auth(finance),
    );
    assert.equal(removal.status, 403);
    assert.equal(removal.data.message, 'Kayıt silme yetkiniz bulunmuyor.');
    const pre = await s.api.get('/registration/pre/list', { params: { id }, ...s.auth(finance) });
    assert.equal(pre.status, 403);
    assert.equal(pre.data.message, 'Bu sayfayı görüntüleme yetkiniz bulunmuyor.');
    const debt = await s.api.post(
      '/payments/debt/inquiry',
      { registration_id: student, payment_id: id },
      s.auth(finance),
    );
    assert.equal(debt.status, 200, JSON.stringify(debt.data));

    const detail = await s.api.get('/registration/detail', {
      params: { student_id: student, company_id: id },
      ...s.auth(admin),
    });
    assert.equal(detail.data.state, 'certain', 'the refused deletion changed nothing');
  });

  test('paging envelope of a list', async () => {
    const admin = await s.login(ADMIN);
    const id = admin.user.company_id;
    const res = await s.api.get('/registration/certain/list', {
      params: { id, page: 2, limit: 10, sortBy: 'asc' },
      ...s.auth(admin),
    });
    assert.equal(res.status, 200);
    const { results, page, limit, totalResults, totalPages } = res.data;
    assert.equal(page, 2);
    assert.equal(limit, 10);
    assert.equal(results.length, 10);
    assert.equal(totalPages, Math.ceil(totalResults / 10));
    assert.ok(
      results.every((r) => r.company_id === id && r.state === 'certain' && /^\d{11}$/.test(r.identity)),
    );
    assert.ok(results[0].id < results[9].id);
  });

  test('CORS preflight from the desktop origin', async () => {
    const res = await s.api.options('/auth/login', {
      headers: {
        Origin: 'kelvora://app',
        'Access-Control-Request-Method': 'POST',
        'Access-Control-Request-Headers': 'authorization,content-type',
      },
    });
    assert.equal(res.status, 204);
    assert.equal(res.headers['access-control-allow-origin'], 'kelvora://app');
    assert.match(res.headers['access-control-allow-headers'], /Authorization/);
    const foreign = await s.api.options('/auth/login', {
      headers: { Origin: 'https://baska.example', 'Access-Control-Request-Method': 'POST' },
    });
    assert.equal(foreign.status, 403);
    assert.equal(foreign.headers['access-control-allow-origin'], undefined);
  });
});

test('access tokens expire after the configured lifetime', async () => {
  const short = await startServices({ tokenTtl: 2 });
  try {
    const admin = await short.login(ADMIN);
    assert.equal((await short.api.get('/company/list', short.auth(admin))).status, 200);
    await new Promise((r) => setTimeout(r, 2300));
    const res = await short.api.get('/company/list', short.auth(admin));
    assert.equal(res.status, 401);
    assert.ok(isErrorBody(res.data));
  } finally {
    await short.stop();
  }
});
