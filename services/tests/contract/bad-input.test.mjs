// Bad input answers a 4xx with a Turkish message and changes nothing.
import assert from 'node:assert/strict';
import { existsSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { ADMIN, isErrorBody, startServices } from './support.mjs';

let s;
let admin;
let snapshot;

// What a bad request must leave as it was.
async function state() {
  const list = await s.api.get('/registration/certain/list', {
    params: { id: admin.user.company_id, limit: 1 },
    ...s.auth(admin),
  });
  const uploads = join(s.dir, 'uploads');
  return {
    registrations: list.data.totalResults,
    outbox: (await s.outbox()).length,
    uploads: existsSync(uploads) ? readdirSync(uploads, { recursive: true }).length : 0,
  };
}

before(async () => {
  s = await startServices();
  admin = await s.login(ADMIN);
  snapshot = await state();
});
after(async () => {
  await s?.stop();
});

function assertTurkishError(res, status, what) {
  assert.equal(res.status, status, `${what}: ${res.status} ${JSON.stringify(res.data)}`);
  assert.ok(isErrorBody(res.data), what);
  assert.match(res.data.message, /[çğıöşüÇĞİÖŞÜ]|[a-z]{3}/, what);
}

test('malformed JSON', async () => {
  for (const body of ['{"email":', '[1,2', 'not json', '{"email":"a@b.c","password":"x"}}']) {
    const res = await s.api.post('/auth/login', body, {
      headers: { 'Content-Type': 'application/json' },
      transformRequest: [(d) => d],
    });
    assertTurkishError(res, 400, body);
  }
  const phone = await s.api.post('/company/register/phone-code', '{"contact_phone":"5321234567"', {
    headers: { 'Content-Type': 'application/json' },
    transformRequest: [(d) => d],
  });
  assertTurkishError(phone, 400, 'phone code');
});

test('a truncated multipart body stores no image', async () => {
  const png = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 1, 2, 3, 4]);
  const boundary = '----kelvoraKesik';
  const whole = Buffer.concat([
    Buffer.from(
      `--${boundary}\r\nContent-Disposition: form-data; name="company_id"\r\n\r\n${admin.user.company_id}\r\n`,
    ),
    Buffer.from(
      `--${boundary}\r\nContent-Disposition: form-data; name="images"; filename="a.png"\r\nContent-Type: image/png\r\n\r\n`,
    ),
    png,
    Buffer.from(`\r\n--${boundary}--\r\n`),
  ]);
  const headers = { ...s.auth(admin).headers, 'Content-Type': `multipart/form-data; boundary=${boundary}` };
  for (const cut of [whole.length - 10, whole.length - 30, 40]) {
    const res = await s.omr.post('/omr/form/upload', whole.subarray(0, cut), { headers });
    assertTurkishError(res, 400, `cut at ${cut}`);
  }
  const missing = await s.omr.post('/omr/form/upload', whole, {
    headers: { ...headers, 'Content-Type': 'multipart/form-data' },
  });
  assertTurkishError(missing, 400, 'no boundary');
  const notImage = Buffer.from(whole.toString('latin1').replace('\x89PNG', 'GIF8'), 'latin1');
  assertTurkishError(await s.omr.post('/omr/form/upload', notImage, { headers }), 400, 'not an image');
  assert.deepEqual(await state(), snapshot);
});

test('a 50 MB body is refused before it is stored, and the service carries on', async () => {
  const huge = Buffer.alloc(50 * 1024 * 1024, 0x61);
  const login = await s.api.post('/auth/login', huge, { headers: { 'Content-Type': 'application/json' } });
  assertTurkishError(login, 413, 'login');
  const upload = await s.omr.post('/omr/form/upload', huge, {
    headers: { ...s.auth(admin).headers, 'Content-Type': 'multipart/form-data; boundary=x' },
  });
  assertTurkishError(upload, 413, 'upload');
  const timetableFile = await s.api.post('/timetable/update', huge, {
    headers: { ...s.auth(admin).headers, 'Content-Type': 'multipart/form-data; boundary=x' },
  });
  assertTurkishError(timetableFile, 413, 'timetable document');
  assert.equal((await s.api.get('/_health')).status, 200);
  assert.deepEqual(await state(), snapshot);
});

test('SQL in a query is only text', async () => {
  const id = admin.user.company_id;
  const hostile = ["' OR 1=1 --", '%', '"; DROP TABLE records; --', "x') UNION SELECT hash FROM tokens --"];
  for (const search of hostile) {
    const res = await s.api.get('/registration/certain/list', { params: { id, search }, ...s.auth(admin) });
    assert.equal(res.status, 200, search);
    assert.equal(res.data.totalResults, 0, search);
  }
  for (const bad of [`${id} OR 1=1`, `${id};DELETE FROM records`, '-1 UNION SELECT 1']) {
    assertTurkishError(
      await s.api.get('/registration/certain/list', { params: { id: bad }, ...s.auth(admin) }),
      400,
      bad,
    );
  }
  const paging = await s.api.get('/registration/certain/list', {
    params: { id, page: '1;DROP', limit: 'abc' },
    ...s.auth(admin),
  });
  assert.equal(paging.status, 200);
  assert.equal(paging.data.page, 1);
  assert.equal(paging.data.limit, 10);
  assert.deepEqual(await state(), snapshot);
});

test('numbers beyond an integer, and pages beyond any list, answer 400', async () => {
  const id = admin.user.company_id;
  const raw = () => ({
    headers: { ...s.auth(admin).headers, 'Content-Type': 'application/json' },
    transformRequest: [(d) => d],
  });
  const student = (
    await s.api.get('/registration/certain/list', { params: { id, limit: 1 }, ...s.auth(admin) })
  ).data.results[0].id;
  const unreadable = 'İstek gövdesi geçerli bir JSON değil.';
  for (const [number, message] of [
    ['1e20', 'Kurum numarası geçersiz.'],
    ['-1e300', 'Kurum numarası geçersiz.'],
    ['9223372036854775808', 'Kurum numarası geçersiz.'],
    ['18446744073709551615', 'Kurum numarası geçersiz.'],
    ['1e400', unreadable],
  ]) {
    const res = await s.api.post(
      '/registration/delete',
      `{"id":${student},"registration_application_id":${number}}`,
      raw(),
    );
    assertTurkishError(res, 400, `institution ${number}`);
    assert.equal(res.data.message, message, number);
    const byId = await s.api.post(
      '/registration/delete',
      `{"id":${number},"registration_application_id":${id}}`,
      raw(),
    );
    assertTurkishError(byId, 400, `id ${number}`);
  }
  for (const [page, limit] of [
    ['9223372036854775807', '10'],
    ['4611686018427387904', '5000'],
    ['1844674407370957', '5000'],
  ]) {
    for (const path of ['/registration/certain/list', '/exam/records/list']) {
      const res = await s.api.get(path, { params: { id, company_id: id, page, limit }, ...s.auth(admin) });
      assertTurkishError(res, 400, `${path} page ${page}`);
      assert.equal(res.data.message, 'Sayfa numarası geçersiz.');
    }
  }
  assert.equal((await s.api.get('/_health')).status, 200);
  assert.deepEqual(await state(), snapshot);
});

test('unknown paths and wrong methods', async () => {
  const cases = [
    ['get', '/bilinmeyen/adres', 404],
    ['post', '/registration/certain/list', 405],
    ['get', '/auth/login', 405],
    ['delete', '/auth/login', 405],
    ['put', '/company/create', 405],
  ];
  for (const [method, path, status] of cases) {
    assertTurkishError(
      await s.api.request({ method, url: path, ...s.auth(admin) }),
      status,
      `${method} ${path}`,
    );
  }
  assertTurkishError(await s.omr.get('/yok'), 404, 'omr');
  const site = await s.site.get('/../tls/key.pem');
  assert.equal(site.status, 404);
  assert.equal((await s.site.get('/%2e%2e/tls/key.pem')).status, 404);
  assert.equal((await s.site.get('/downloads/masaustu/latest.json')).status, 200);
  assert.deepEqual(await state(), snapshot);
});
