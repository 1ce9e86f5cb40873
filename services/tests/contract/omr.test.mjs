// The OMR API reading real sheets: sheet photos rendered by kelvora-omr go
// in through the upload call, the designer finds the page and the bubble
// grids, calibration reads a filled sample, readings run as jobs that survive
// a restart and end with a notification.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { decodeQrText, sampleSheets, sheetPhoto } from '../tools/mobile-reader.mjs';
import { ADMIN, isErrorBody, root, startServices } from './support.mjs';

const tool = process.env.KELVORA_OMR_BIN ?? join(root, 'build/omr/kelvora-omr');
const lgs4 = join(root, 'omr/forms/lgs-4.json');
const work = mkdtempSync(join(tmpdir(), 'kelvora-omr-contract-'));

// A photo of the LGS-shaped form, filled with `answers`, as the phone would take it.
function photo(name, answers, degrade = 'rotate3') {
  const answersFile = join(work, `${name}.json`);
  writeFileSync(answersFile, JSON.stringify(answers));
  const out = join(work, `${name}.jpg`);
  execFileSync(tool, ['render', lgs4, '--answers', answersFile, '--degrade', degrade, '--out', out]);
  return readFileSync(out);
}

const turkce = Object.fromEntries(Array.from({ length: 20 }, (_, i) => [`turkce${i + 1}`, 'ABCD'[i % 4]]));
const filled = { ...turkce, turkce7: 'AC', turkce9: '', tc: '12345678901', kitapcik: 'B' };

let s;
let admin;
let auth;
let company;

async function upload(files) {
  const form = new FormData();
  for (const [name, bytes] of files) form.append('images', new Blob([bytes], { type: 'image/jpeg' }), name);
  form.append('company_id', String(company));
  const res = await s.omr.post('/omr/form/upload', form, auth);
  assert.equal(res.status, 200, JSON.stringify(res.data));
  return res.data;
}

const post = (path, body) => s.omr.post(path, { company_id: company, ...body }, auth);
const get = (path, params = {}) => s.omr.get(path, { ...auth, params: { company_id: company, ...params } });

async function waitForState(examId, wanted) {
  for (let i = 0; i < 200; i++) {
    const list = await get('/omr/exams/list', { page: 1, limit: 50 });
    const row = list.data.results.find((r) => r.id === examId);
    if (row && row.exam_state === wanted) return row;
    await new Promise((r) => setTimeout(r, 100));
  }
  assert.fail(`exam ${examId} never reached ${wanted}`);
}

function sql(dir, query) {
  return execFileSync('sqlite3', [join(dir, 'kelvora.db'), query], { encoding: 'utf8' }).trim();
}

before(async () => {
  s = await startServices();
  admin = await s.login(ADMIN);
  auth = s.auth(admin);
  company = admin.user.company_id;
});

after(async () => {
  await s?.stop();
  rmSync(work, { recursive: true, force: true });
});

// Filled in by the designer test, used by the reading tests after it.
let formId;
let page;

test('designer: a photographed blank form becomes a calibrated, published form', async () => {
  const [blank] = await upload([['bos-form.jpg', photo('blank', {})]]);
  const detected = await post('/omr/designer/detect/page', { form_image: blank.path });
  assert.equal(detected.status, 200, JSON.stringify(detected.data));
  assert.equal(detected.data.alignment, 'markers');
  page = detected.data;
  const scale = page.pageDimensions[0] / 1240;
  const region = (x, y, w, h) => [x, y, w, h].map((v) => Math.round(v * scale));
  const detect = (r) => post('/omr/designer/detect/region', { form_image: page.normalizedPath, region: r });

  const lesson = await detect(region(130, 1065, 170, 620));
  assert.equal(lesson.status, 200, JSON.stringify(lesson.data));
  assert.deepEqual(
    [lesson.data.fieldCount, lesson.data.bubbleCount, lesson.data.direction],
    [20, 4, 'horizontal'],
  );
  assert.ok(lesson.data.confidence >= 0.85, `confidence ${lesson.data.confidence}`);
  const identity = await detect(region(90, 180, 380, 340));
  assert.deepEqual([identity.data.fieldCount, identity.data.bubbleCount, identity.data.direction], [11, 10, 'vertical']);
  const booklet = await detect(region(90, 570, 90, 45));
  assert.deepEqual([booklet.data.fieldCount, booklet.data.bubbleCount], [1, 2]);

  const block = (kind, label, found) => ({ kind, label, ...found, key: 'b1_x', confidence: found.confidence });
  const design = (blocks) => ({
    pageDimensions: page.pageDimensions,
    bubbleDimensions: page.bubbleDimensions,
    blocks,
    normalizedImage: page.normalizedImage,
    normalizedPath: page.normalizedPath,
    alignment: page.alignment,
    markerPath: null,
    pageCropped: page.pageCropped,
  });
  const blocks = [
    block('question', 'Türkçe', lesson.data),
    block('identity', '', identity.data),
    block('booklet', '', booklet.data),
  ];
  // Two blocks that would give the same question keys are refused.
  const twice = await post('/omr/designer/form/save', {
    name: 'Deneme Optiği',
    exam_type: 'lgs',
    form_image: page.normalizedPath,
    design: design([...blocks, block('question', 'TÜRKÇE', lesson.data)]),
  });
  assert.equal(twice.status, 400);
  assert.match(twice.data.message, /benziyor/);

  const saved = await post('/omr/designer/form/save', {
    name: 'Deneme Optiği',
    exam_type: 'lgs',
    form_image: page.normalizedPath,
    design: design(blocks),
  });
  assert.equal(saved.status, 200, JSON.stringify(saved.data));
  assert.equal(saved.data.status, 'draft');
  formId = saved.data.id;

  const early = await post('/omr/designer/publish', { form_id: formId });
  assert.equal(early.status, 400);
  assert.ok(isErrorBody(early.data));

  const [sample] = await upload([['dolu.jpg', photo('sample', filled)]]);
  const calibrated = await post('/omr/designer/calibrate', { form_id: formId, sample_image: sample.path });
  assert.equal(calibrated.status, 200, JSON.stringify(calibrated.data));
  const readings = calibrated.data.readings;
  assert.deepEqual(Object.keys(readings).slice(0, 3), ['turkce1', 'turkce2', 'turkce3']);
  for (let i = 1; i <= 20; i++) assert.equal(readings[`turkce${i}`], filled[`turkce${i}`] ?? turkce[`turkce${i}`]);
  assert.equal(Array.from({ length: 11 }, (_, i) => readings[`tc${i + 1}`]).join(''), filled.tc);
  assert.equal(readings.kitapcik1, 'B');
  const overlay = await s.omr.get(`${s.omrOrigin}${calibrated.data.overlay}`, {
    responseType: 'arraybuffer',
  });
  assert.equal(overlay.status, 200);
  assert.equal(overlay.headers['content-type'], 'image/jpeg');

  const published = await post('/omr/designer/publish', { form_id: formId });
  assert.equal(published.data.status, 'calibrated');
  const offered = await get('/omr/form/list');
  assert.deepEqual(
    offered.data.map((f) => f.name).sort(),
    ['Deneme Optiği', 'LGS-90', 'TYT-120'].sort(),
  );
  const template = await get('/omr/form/template_json', { form_id: formId });
  assert.deepEqual(Object.keys(template.data.template_json.fieldBlocks), ['turkce', 'tc', 'kitapcik']);
  assert.deepEqual(template.data.template_json.fieldBlocks.turkce.fieldLabels, ['turkce1..20']);
  const detail = await get('/omr/designer/form/detail', { form_id: formId });
  assert.equal(detail.data.template_json.design.blocks[0].label, 'Türkçe');
  assert.equal(detail.data.template_json.design.blocks[0].key, undefined);
});

test('designer: built-in forms are listed read-only with their rendered blanks', async () => {
  const list = await get('/omr/designer/form/list');
  const builtin = list.data.find((f) => f.name === 'TYT-120');
  assert.equal(builtin.has_design, false);
  assert.equal(builtin.summary.totalQuestions, 120);
  const image = await s.omr.get(`${s.omrOrigin}${builtin.form_image}`, { responseType: 'arraybuffer' });
  assert.equal(image.status, 200);
  assert.equal(Buffer.from(image.data).subarray(1, 4).toString(), 'PNG');
  const change = await post('/omr/designer/form/archive', { form_id: builtin.id });
  assert.equal(change.status, 400);
});

test('image paths are only ever the caller’s own uploads', async () => {
  for (const path of ['../kelvora.db', `${company}/../../kelvora.db`, '/etc/passwd', `${company + 1}/x.jpg`, '']) {
    const res = await post('/omr/designer/detect/page', { form_image: path });
    assert.equal(res.status, 400, path);
    assert.ok(isErrorBody(res.data));
  }
});

test('a reading runs as a job, ranks the sheets and raises the notification counter', async () => {
  const counters = async () => (await s.api.get('/unreads/list', { ...auth, params: { company_id: company } })).data;
  const before = (await counters()).notifications_unread_count;
  const sheets = await upload([
    ['1.jpg', photo('s1', { ...turkce, tc: '11111111111', kitapcik: 'A' }, 'blur')],
    ['2.jpg', photo('s2', { turkce1: 'A', turkce2: 'B', tc: '22222222222', kitapcik: 'A' }, 'noise')],
    ['3.jpg', photo('s3', { ...turkce, turkce1: 'B', tc: '33333333333', kitapcik: 'A' }, 'turned')],
  ]);
  const answerKey = Object.entries(turkce).map(([q, a]) => ({
    booklet: 'A',
    answer_key_and_achievements: { [q]: a, gains: 0 },
  }));
  const start = await post('/omr/form/exam/reading', {
    exam_type: 'optical',
    name: 'Deneme 1',
    form_id: formId,
    opticalForms: sheets,
    answer_key_and_achievements: answerKey,
    correct_delete_count: '4',
    dat_file: null,
    fmt_file: null,
  });
  assert.equal(start.status, 200, JSON.stringify(start.data));
  const row = await waitForState(start.data.exam_id, 'Tamamlandı');
  assert.equal(row.progress, 100);
  assert.equal(row.booklet, 'A');
  assert.equal((await counters()).notifications_unread_count, before + 1);
  assert.equal(
    sql(s.dir, `SELECT group_concat(tc || ':' || rank, ' ') FROM (SELECT tc, rank FROM omr_results WHERE exam_id = ${start.data.exam_id} ORDER BY position)`),
    '11111111111:1 22222222222:3 33333333333:2',
  );

  const refused = await post('/omr/form/exam/reading', {
    name: 'Yabancı',
    form_id: formId,
    opticalForms: [{ path: `${company + 1}/baska.jpg` }],
    answer_key_and_achievements: answerKey,
    correct_delete_count: '4',
  });
  assert.equal(refused.status, 400);
  const badCount = await post('/omr/form/exam/reading', {
    name: 'Sayı',
    form_id: formId,
    opticalForms: sheets,
    answer_key_and_achievements: answerKey,
    correct_delete_count: '7',
  });
  assert.equal(badCount.status, 400);

  // Archiving the form leaves the exam read with it alone.
  assert.equal((await post('/omr/designer/form/archive', { form_id: formId })).status, 200);
  assert.ok(!(await get('/omr/designer/form/list')).data.some((f) => f.id === formId));
  assert.ok((await get('/omr/exams/list')).data.results.some((r) => r.id === start.data.exam_id));
  assert.equal(sql(s.dir, `SELECT COUNT(*) FROM omr_results WHERE exam_id = ${start.data.exam_id}`), '3');
});

test('a job cut off by a crash is resumed after the restart, without doubled sheets', async () => {
  const form = (await get('/omr/form/list')).data.find((f) => f.name === 'LGS-90');
  const [sheet] = await upload([['lgs.jpg', photo('plain', {})]]);
  const start = await post('/omr/form/exam/reading', {
    name: 'Yarıda kalan',
    form_id: form.id,
    opticalForms: Array.from({ length: 60 }, () => sheet),
    answer_key_and_achievements: [{ booklet: 'A', answer_key_and_achievements: { turkce1: 'A', gains: 0 } }],
    correct_delete_count: '0',
  });
  assert.equal(start.status, 200);
  await s.kill();
  s = await startServices({ dataDir: s.dir, reset: false });
  admin = await s.login(ADMIN);
  auth = s.auth(admin);
  const row = await waitForState(start.data.exam_id, 'Tamamlandı');
  assert.equal(row.progress, 100);
  assert.equal(
    sql(s.dir, `SELECT COUNT(*) || '/' || COUNT(DISTINCT position) FROM omr_results WHERE exam_id = ${start.data.exam_id}`),
    '60/60',
  );
});

test('the first-sheet check names the definite registration whose identity the sheet carries', async () => {
  const lgs = (await get('/omr/form/list')).data.find((f) => f.name === 'LGS-90');
  const [identity, name] = sql(
    s.dir,
    `SELECT json_extract(data, '$.identity') || '|' || json_extract(data, '$.name_lastname') FROM records WHERE collection = 'registrations' AND company_id = ${company} AND json_extract(data, '$.state') = 'certain' AND length(json_extract(data, '$.identity')) = 11 LIMIT 1`,
  ).split('|');
  assert.ok(identity, 'a seeded definite registration');
  const [known, unknown] = await upload([
    ['bilinen.jpg', sheetPhoto({ answers: { tc: identity, turkce1: 'A' } })],
    ['bilinmeyen.jpg', sheetPhoto({ answers: { tc: '99999999990', turkce1: 'A' } })],
  ]);
  const first = await post('/omr/exam/preview', { form_id: lgs.id, optical_form: known.path });
  assert.equal(first.data.tc, identity);
  assert.equal(first.data.student.name_lastname, name);
  const second = await post('/omr/exam/preview', { form_id: lgs.id, optical_form: unknown.path });
  assert.equal(second.data.student, null);
  // A reading of both sheets counts the matched one.
  const start = await post('/omr/form/exam/reading', {
    name: 'Eşleşme',
    form_id: lgs.id,
    opticalForms: [known, unknown],
    answer_key_and_achievements: [{ booklet: 'A', answer_key_and_achievements: { turkce1: 'A', gains: 0 } }],
    correct_delete_count: '4',
  });
  assert.equal(start.status, 200, JSON.stringify(start.data));
  assert.equal((await waitForState(start.data.exam_id, 'Tamamlandı')).match_count, 1);
});

test('the mobile reader’s sheet photos read back through the first-sheet check', async () => {
  const lgs = (await get('/omr/form/list')).data.find((f) => f.name === 'LGS-90');
  const photos = sampleSheets();
  const references = await upload(photos.map(({ name, data }) => [name, data]));
  const read = [];
  for (const reference of references) {
    const res = await post('/omr/exam/preview', { form_id: lgs.id, optical_form: reference.path });
    assert.equal(res.status, 200, JSON.stringify(res.data));
    read.push([res.data.tc, res.data.booklet, res.data.answeredCount, res.data.multiMarked]);
  }
  assert.deepEqual(read, [
    ['10000000146', 'A', 10, 0],
    ['20000000292', 'B', 10, 0],
    ['30000000338', 'A', 3, 0],
  ]);
  // The panel's QR text doubles the backslash of each escaped Turkish letter; the reader undoes both.
  const text = JSON.stringify({ name: 'Ay\\u015fe', company_id: company });
  assert.match(text, /Ay\\\\u015fe/);
  assert.equal(decodeQrText(text).name, 'Ayşe');
});

test('a DAT file with its FMT layout parses into ordered rows; broken files are refused', async () => {
  const send = (dat, fmt) => {
    const form = new FormData();
    form.append('company_id', String(company));
    if (dat !== null) form.append('dat_file', new Blob([dat]), 'sinav.dat');
    if (fmt !== null) form.append('fmt_file', new Blob([fmt]), 'sinav.fmt');
    return s.omr.post('/omr/exams/dat-fmt/result', form, auth);
  };
  // Windows-1254 names, a key row and a student with a blank and a double mark.
  const fmt = Buffer.from('DENEME\r\nADI SOYADI;1;10;\r\nKİTAPÇIK TÜRÜ;11;1;AB\r\nTÜRKÇE;12;4;ABCD\r\n', 'utf8');
  const dat = Buffer.concat([
    Buffer.from('          AABCD\r\n', 'latin1'),
    Buffer.from([0x41, 0x59, 0xde, 0x45, 0x20, 0x59, 0x49, 0x4c, 0x4d, 0x41]),
    Buffer.from('AA *D\r\n\x1a', 'latin1'),
  ]);
  const parsed = await send(dat, fmt);
  assert.equal(parsed.status, 200, JSON.stringify(parsed.data));
  assert.deepEqual(Object.keys(parsed.data.datResult[0]), ['adı soyadı', 'kitapçık türü', 'türkçe']);
  assert.deepEqual(parsed.data.datResult[1], { 'adı soyadı': 'AYŞE YILMA', 'kitapçık türü': 'A', türkçe: 'A *D' });
  assert.equal(parsed.data.fmtResult.fmt[3].values, 'ABCD');
  for (const [what, d, f, message] of [
    ['no DAT', null, fmt, /dat dosyası/],
    ['a field past the end', Buffer.from('AB\n'), fmt, /sonunu aşıyor/],
    ['a binary FMT', dat, Buffer.from([0x89, 0x50, 0x4e, 0x47, 0, 0, 0]), /metin/],
  ]) {
    const res = await send(d, f);
    assert.equal(res.status, 400, what);
    assert.match(res.data.message, message, what);
  }
});
