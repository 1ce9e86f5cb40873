// An exam read from a DAT file of 40 students through to its results: the
// reading job, matching by identity number and by name, ranks over the exam
// code, a corrected answer key that scores and ranks again, publication,
// the registration detail's exam tab, deleting the code, and which
// institution and which user may do each.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { ADMIN, FINANCE, startServices } from './support.mjs';

let s;
let auth;
let company;

const post = (path, body) => s.omr.post(path, { company_id: company, ...body }, auth);
const get = (path, params = {}) => s.omr.get(path, { ...auth, params: { company_id: company, ...params } });
const sql = (query) => execFileSync('sqlite3', [join(s.dir, 'kelvora.db'), query], { encoding: 'utf8' }).trim();

const KEY_A = { türkçe: 'ABCDEABCDE', matematik: 'EDCBAEDCBA' };
// Booklet B asks the same questions in reverse order.
const KEY_B = Object.fromEntries(Object.entries(KEY_A).map(([k, v]) => [k, [...v].reverse().join('')]));
const PREFIX = { türkçe: 'turkce', matematik: 'matematik' };
const COEFFICIENT = { turkce: 4.348, matematik: 4.2538 };

const pad = (text, width) => [...text].concat(Array(width).fill(' ')).slice(0, width).join('');
const other = (letter) => (letter === 'A' ? 'B' : 'A');

// Student i answers c correct, w wrong, the rest blank, differently per lesson.
function answers(i, key, lesson) {
  const c = lesson === 'türkçe' ? i % 11 : (i * 3) % 11;
  const w = (i * 7) % (11 - c);
  return [...key[lesson]].map((letter, j) => (j < c ? letter : j < c + w ? other(letter) : ' ')).join('');
}

const FMT = ['DENEME', 'ADI SOYADI;1;24;', 'TC KİMLİK NO;25;11;', 'KİTAPÇIK;36;1;AB', 'TÜRKÇE;37;10;ABCDE', 'MATEMATİK;47;10;ABCDE'].join('\r\n');

function row(name, tc, booklet, lessons) {
  return pad(name, 24) + pad(tc, 11) + pad(booklet, 1) + pad(lessons.türkçe, 10) + pad(lessons.matematik, 10);
}

let students;
let examId;

before(async () => {
  s = await startServices();
  const admin = await s.login(ADMIN);
  auth = s.auth(admin);
  company = admin.user.company_id;
  // Definite registrations with an identity number and a name no other student has.
  students = sql(
    `SELECT id || '|' || json_extract(data, '$.identity') || '|' || json_extract(data, '$.name_lastname') FROM records r
     WHERE collection = 'registrations' AND company_id = ${company} AND json_extract(data, '$.state') = 'certain'
       AND length(json_extract(data, '$.identity')) = 11
       AND (SELECT COUNT(*) FROM records o WHERE o.collection = 'registrations' AND o.company_id = ${company}
            AND json_extract(o.data, '$.name_lastname') = json_extract(r.data, '$.name_lastname')) = 1
     ORDER BY id LIMIT 38`,
  )
    .split('\n')
    .map((line) => {
      const [id, identity, name] = line.split('|');
      return { id: Number(id), identity, name };
    });
  assert.equal(students.length, 38, 'enough seeded students');
});

after(async () => {
  await s?.stop();
});

// What each of the 40 rows is: 20 with identity and name, 10 with the name only,
// 8 with a misspelt name, 2 nobody's.
function roster() {
  return Array.from({ length: 40 }, (_, i) => {
    const booklet = i % 2 === 0 ? 'A' : 'B';
    const key = booklet === 'A' ? KEY_A : KEY_B;
    const student = students[i];
    let name = student?.name ?? 'ZEHRA QWERTY';
    let tc = i < 20 ? student.identity : '';
    let expected = student?.id ?? null;
    if (i >= 30 && i < 38) {
      name = `X${name.slice(1)}`;
      expected = null;
    }
    if (i >= 38) tc = '';
    return { booklet, key, name, tc, expected, lessons: { türkçe: answers(i, key, 'türkçe'), matematik: answers(i, key, 'matematik') } };
  });
}

function datFile(rows) {
  const lines = [row('', '', 'A', KEY_A), row('', '', 'B', KEY_B)];
  for (const r of rows) lines.push(row(r.name, r.tc, r.booklet, r.lessons));
  return Buffer.from(lines.join('\r\n') + '\r\n', 'utf8');
}

// Scores a returned sheet the simple way, as a check on the service's figures.
function expectedScore(sheet, delete_count = 4) {
  const booklet = sheet.result.kitapcik1;
  const key = new Map();
  for (const e of sheet.answer_key) {
    if (e.booklet.toLocaleUpperCase('tr') !== booklet.toLocaleUpperCase('tr')) continue;
    for (const [q, letter] of Object.entries(e.answer_key_and_achievements)) if (q !== 'gains' && !key.has(q)) key.set(q, letter);
  }
  let score = 194.78;
  let total = 0;
  for (const prefix of Object.values(PREFIX)) {
    let correct = 0;
    let wrong = 0;
    for (let n = 1; n <= 10; n++) {
      const letter = key.get(`${prefix}${n}`);
      const read = (sheet.result[`${prefix}${n}`] ?? '').trim();
      if (letter === undefined || read === '') continue;
      if (read === letter) correct++;
      else wrong++;
    }
    const net = correct - wrong / delete_count;
    total += net;
    if (net !== 0) score += net * COEFFICIENT[prefix];
  }
  return { net: total, score };
}

// Ranks are competition ranks by score over every sheet of the code.
function assertRanksFollowScores(rows) {
  for (const r of rows) {
    const higher = rows.filter((o) => o.score > r.score + 1e-9).length;
    assert.equal(r.rank, higher + 1, `rank of sheet ${r.id}`);
  }
  assert.deepEqual(
    rows.map((r) => r.rank),
    [...rows.map((r) => r.rank)].sort((a, b) => a - b),
    'listed in rank order',
  );
}

// The list sends what the sheets of one exam share once, under `exams`; the
// sheets are joined to it here as the results page does.
async function results(params = {}) {
  const res = await get('/omr/exams/result/list', { exam_id: examId, page: 1, limit: 10, ...params });
  assert.equal(res.status, 200, JSON.stringify(res.data));
  const shared = new Map(res.data.exams.map((e) => [e.id, e]));
  for (const sheet of res.data.results) {
    assert.equal(sheet.answer_key, undefined, 'the key travels once per exam');
    const exam = shared.get(sheet.exam_id);
    assert.ok(exam, `exam ${sheet.exam_id} of a sheet is listed`);
    Object.assign(sheet, { answer_key: exam.answer_key, correct_delete_count: exam.correct_delete_count, omr_forms: exam.omr_forms });
  }
  return res.data;
}

async function waitDone(id) {
  for (let i = 0; i < 200; i++) {
    const list = await get('/omr/exams/list', { page: 1, limit: 50 });
    const found = list.data.results.find((r) => r.id === id);
    if (found && found.exam_state !== 'İşleniyor') return found;
    await new Promise((r) => setTimeout(r, 100));
  }
  assert.fail(`exam ${id} never finished`);
}

function startDat(dat, fields = {}) {
  const form = new FormData();
  form.append('company_id', String(company));
  form.append('dat_file', new Blob([dat]), 'deneme.dat');
  form.append('fmt_file', new Blob([FMT]), 'deneme.fmt');
  const all = { name: 'Deneme 1', exam_type: 'dat-fmt', correct_delete_count: '4', answer_key_and_achievements: '[]', score_type: 'lgs', ...fields };
  for (const [k, v] of Object.entries(all)) form.append(k, v);
  return s.omr.post('/omr/form/exam/dat-fmt/reading', form, auth);
}

test('a DAT exam is read on the job pool: every sheet scored, matched and ranked, read times in Turkish time', async () => {
  const rows = roster();
  const counters = async () => (await s.api.get('/unreads/list', { ...auth, params: { company_id: company } })).data.notifications_unread_count;
  const unread = await counters();
  const start = await startDat(datFile(rows));
  assert.equal(start.status, 200, JSON.stringify(start.data));
  examId = start.data.exam_id;
  const listed = await waitDone(examId);
  assert.equal(listed.exam_state, 'Tamamlandı');
  assert.equal(listed.match_count, 30);
  assert.equal(listed.booklet, 'A, B', 'the key rows of the file became the key');
  assert.equal(await counters(), unread + 1);

  const data = await results();
  assert.equal(data.results.length, 40, 'every sheet, whatever the page size');
  assert.equal(data.totalResults, 40);
  assertRanksFollowScores(data.results);
  const byName = new Map(rows.map((r) => [r.name, r]));
  for (const sheet of data.results) {
    const wanted = expectedScore(sheet);
    assert.ok(Math.abs(sheet.net_score - wanted.net) < 1e-9, `net of ${sheet.name_lastname}`);
    assert.ok(Math.abs(sheet.score - wanted.score) < 1e-9, `score of ${sheet.name_lastname}`);
    assert.equal(sheet.registration?.id ?? null, byName.get(sheet.name_lastname).expected, sheet.name_lastname);
    assert.deepEqual(Object.keys(sheet.omr_forms.template_json.fieldBlocks), ['turkce', 'matematik']);
  }
  assert.ok(new Set(data.results.map((r) => r.rank)).size < 40, 'the roster has ties');
  // One group per unmatched sheet; misspelt names carry their candidates.
  assert.equal(data.blanks.length, 10);
  const misspelt = data.blanks.map((g) => g.empty[0]).filter((r) => r.name_lastname.startsWith('X'));
  assert.ok(misspelt.some((r) => r.registration_id.length >= 2), 'candidates for a misspelt name');
  for (const r of misspelt) assert.notEqual(r.registration_id.length, 1, 'a single id would read as a match');
  // Read at Turkish wall-clock time, without a zone.
  const read = data.results[0].created_at;
  assert.match(read, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d$/);
  const shifted = new Date(`${read}Z`).getTime() - Date.now();
  assert.ok(Math.abs(shifted - 3 * 3600_000) < 120_000, `read time ${read} is Turkey's`);
  // The name filter narrows the list.
  const one = rows[3];
  const filtered = await results({ name_lastname: one.name.toLocaleLowerCase('tr') });
  assert.ok(filtered.results.length < 40);
  assert.ok(filtered.results.some((r) => r.registration?.id === one.expected));
});

test('class and branch ranks and averages stand beside the code’s rank', async () => {
  const data = await results();
  const value = (r) => r.score;
  const groups = (field) => {
    const by = new Map();
    for (const r of data.results) {
      const g = r.registration?.[field];
      if (!g) {
        assert.equal(r[`${field}_rank`], null, 'an unmatched sheet has no group rank');
        continue;
      }
      by.set(g.id, [...(by.get(g.id) ?? []), r]);
    }
    return by;
  };
  for (const [field, list] of [['class', data.averages.classes], ['branch', data.averages.branches]]) {
    const by = groups(field);
    assert.ok(by.size >= 2, `the roster spans several ${field}es`);
    assert.deepEqual(list.map((g) => g.id).sort(), [...by.keys()].sort());
    for (const [id, members] of by) {
      // Competition ranks inside the group, in the same order as the code's ranks.
      const sorted = [...members].sort((a, b) => value(b) - value(a));
      sorted.forEach((r, i) => {
        const first = sorted.findIndex((o) => Math.abs(value(o) - value(r)) < 1e-9);
        assert.equal(r[`${field}_rank`], first + 1, `${field} rank of ${r.name_lastname}`);
      });
      const average = list.find((g) => g.id === id);
      assert.equal(average.count, members.length);
      const mean = members.reduce((sum, r) => sum + r.score, 0) / members.length;
      assert.ok(Math.abs(average.score - mean) < 1e-9, `${field} average`);
    }
  }
  assert.equal(data.averages.institution.count, 40);
  const mean = data.results.reduce((sum, r) => sum + r.net_score, 0) / 40;
  assert.ok(Math.abs(data.averages.institution.net - mean) < 1e-9);
  for (const r of data.results) assert.equal(r.institution_rank, r.rank);
  // A filtered list keeps the ranks of the whole code.
  const one = data.results.find((r) => r.registration && r.class_rank > 1);
  const filtered = await results({ name_lastname: one.registration.name_lastname });
  const again = filtered.results.find((r) => r.id === one.id);
  assert.deepEqual([again.rank, again.class_rank, again.branch_rank], [one.rank, one.class_rank, one.branch_rank]);
});

test('matching: the institution’s own student, once per exam code', async () => {
  const data = await results();
  const [first, second] = data.blanks.map((g) => g.empty[0]);
  const free = students.find((st) => !data.results.some((r) => r.registration?.id === st.id));
  const matched = data.results.find((r) => r.registration);
  const foreign = Number(sql(`SELECT id FROM records WHERE collection = 'registrations' AND company_id <> ${company} LIMIT 1`));
  for (const [what, body, status, message] of [
    ['a student already on another sheet', { exam_result_id: first.id, registration_id: matched.registration.id }, 400, /başka bir optikle/],
    ['another institution’s student', { exam_result_id: first.id, registration_id: foreign }, 404, /Öğrenci bulunamadı/],
    ['an unknown sheet', { exam_result_id: 999999, registration_id: free.id }, 404, /Sınav sonucu bulunamadı/],
    ['an unknown source', { exam_result_id: first.id, registration_id: free.id, source: 'veli' }, 400, /kaynağı/],
  ]) {
    const res = await post('/omr/exams/match/student', { source: 'registration', ...body });
    assert.equal(res.status, status, what);
    assert.match(res.data.message, message, what);
  }
  const ok = await post('/omr/exams/match/student', { exam_result_id: first.id, registration_id: free.id, source: 'registration' });
  assert.equal(ok.status, 200, JSON.stringify(ok.data));
  assert.equal(ok.data.message, 'Öğrenci eşleştirildi.');
  const after = await results();
  assert.equal(after.blanks.length, 9);
  assert.equal(after.results.find((r) => r.id === first.id).registration.name_lastname, free.name);
  // Matching the same sheet again to the same student is harmless; a second sheet is refused.
  assert.equal((await post('/omr/exams/match/student', { exam_result_id: first.id, registration_id: free.id })).status, 200);
  assert.equal((await post('/omr/exams/match/student', { exam_result_id: second.id, registration_id: free.id })).status, 400);
  // The registration detail's exam tab now holds the sheet.
  const tab = await get('/omr/exams/result/detail/all-exams-analysis', { student_id: free.id });
  assert.equal(tab.status, 200);
  assert.deepEqual(tab.data.student_exams.map((r) => r.id), [first.id]);
  assert.deepEqual(Object.keys(tab.data.student_exams[0].omr_forms.template_json.fieldBlocks), ['turkce', 'matematik']);
});

test('a corrected key letter scores and ranks the whole code again', async () => {
  const edit = await get('/omr/exams/answer-key-and-achievement-edit', { exam_id: examId });
  assert.equal(edit.status, 200);
  const key = edit.data.answer_key;
  assert.equal(key.length, 40);
  const before = await results();
  // Türkçe 1 of booklet A becomes "B": every A sheet that had it right now has it wrong, and B answers gain it.
  const changed = key.map((e) =>
    e.booklet === 'A' && 'turkce1' in e.answer_key_and_achievements
      ? { ...e, answer_key_and_achievements: { turkce1: 'B', gains: 7 } }
      : e,
  );
  for (const [what, bad, message] of [
    ['empty', [], /cevap anahtarını/],
    ['no booklet', [{ booklet: '', answer_key_and_achievements: { turkce1: 'A', gains: 0 } }], /Kitapçık/],
    ['two questions in one entry', [{ booklet: 'A', answer_key_and_achievements: { turkce1: 'A', turkce2: 'B', gains: 0 } }], /tek soru/],
    ['no letter', [{ booklet: 'A', answer_key_and_achievements: { turkce1: ' ', gains: 0 } }], /cevap harfi/],
  ]) {
    const res = await post('/omr/exams/answer-key-and-achievement-update', { exam_id: examId, answer_key: bad });
    assert.equal(res.status, 400, what);
    assert.match(res.data.message, message, what);
  }
  const saved = await post('/omr/exams/answer-key-and-achievement-update', { exam_id: examId, answer_key: changed, correct_delete_count: '3' });
  assert.equal(saved.status, 200, JSON.stringify(saved.data));
  const after = await results();
  assertRanksFollowScores(after.results);
  for (const sheet of after.results) {
    assert.equal(sheet.answer_key.find((e) => 'turkce1' in e.answer_key_and_achievements && e.booklet === 'A').answer_key_and_achievements.turkce1, 'B');
    const wanted = expectedScore(sheet, 3);
    assert.ok(Math.abs(sheet.score - wanted.score) < 1e-9, `score of ${sheet.name_lastname}`);
  }
  const rankOf = (list) => new Map(list.results.map((r) => [r.id, r.rank]));
  const old = rankOf(before);
  assert.ok(after.results.some((r) => old.get(r.id) !== r.rank), 'some ranks moved');
  assert.equal((await get('/omr/exams/answer-key-and-achievement-edit', { exam_id: examId })).data.correct_delete_count, '3');
});

test('a cancelled question counts as correct for every sheet of an lgs exam', async () => {
  const key = (await get('/omr/exams/answer-key-and-achievement-edit', { exam_id: examId })).data.answer_key;
  const before = new Map((await results()).results.map((r) => [r.id, r]));
  const isTarget = (e) => e.booklet === 'A' && 'turkce1' in e.answer_key_and_achievements;
  const letter = key.find(isTarget).answer_key_and_achievements.turkce1;
  const saved = await post('/omr/exams/answer-key-and-achievement-update', {
    exam_id: examId,
    answer_key: key.map((e) => (isTarget(e) ? { ...e, cancelled: true } : e)),
  });
  assert.equal(saved.status, 200, JSON.stringify(saved.data));
  const after = await results();
  assert.equal(after.results[0].answer_key.find(isTarget).cancelled, true);
  assertRanksFollowScores(after.results);
  for (const sheet of after.results) {
    const old = before.get(sheet.id);
    const read = (sheet.result.turkce1 ?? '').trim();
    // With three wrong answers cancelling one right: a wrong mark gains 1 + 1/3, a blank 1, a right one nothing.
    const gain = sheet.result.kitapcik1 !== 'A' ? 0 : read === letter ? 0 : read === '' ? 1 : 1 + 1 / 3;
    assert.ok(Math.abs(sheet.net_score - old.net_score - gain) < 1e-9, `net of ${sheet.name_lastname}`);
  }
});

test('publishing publishes every exam of the code, and a second time takes them back', async () => {
  const states = [];
  for (let i = 0; i < 2; i++) {
    const res = await post('/omr/exams/publish', { exam_id: examId });
    assert.equal(res.status, 200);
    const row = (await get('/omr/exams/list', { page: 1, limit: 50 })).data.results.find((r) => r.id === examId);
    states.push([res.data.is_published, res.data.message, row.is_published, (await results()).results.every((r) => r.exam.is_published === row.is_published)]);
  }
  assert.deepEqual(states, [
    [true, 'Sınav başarıyla yayınlandı.', true, true],
    [false, 'Sınav yayından kaldırıldı.', false, true],
  ]);
});

test('DAT readings refuse what cannot be read or scored', async () => {
  const dat = datFile(roster().slice(0, 2));
  for (const [what, d, fields, message] of [
    ['no name', dat, { name: ' ' }, /sınav adını/],
    ['an unknown score type', dat, { score_type: 'kpss' }, /Puan türü/],
    ['a wrong-answer count out of range', dat, { correct_delete_count: '6' }, /0 ile 5/],
    ['a key that is no JSON', dat, { answer_key_and_achievements: '{' }, /okunamadı/],
    ['no key at all', Buffer.from(row('ALİ VELİ', '', 'A', KEY_A) + '\r\n'), {}, /cevap anahtarını/],
  ]) {
    const res = await startDat(d, fields);
    assert.equal(res.status, 400, what);
    assert.match(res.data.message, message, what);
  }
  // Without a score type the sheets are ranked by net, and the score stays 0.
  const start = await startDat(dat, { score_type: '', name: 'Puansız' });
  assert.equal(start.status, 200);
  await waitDone(start.data.exam_id);
  const list = (await get('/omr/exams/result/list', { exam_id: start.data.exam_id })).data.results;
  assert.deepEqual(list.map((r) => r.score), [0, 0]);
  assert.ok(list[0].net_score >= list[1].net_score);
});

test('each call is scoped to the caller’s institution and rights', async () => {
  const foreignCompany = Number(sql(`SELECT company_id FROM records WHERE collection = 'registrations' AND company_id <> ${company} LIMIT 1`));
  sql(
    `INSERT INTO omr_exams (company_id, exam_code, name, source, answer_key, correct_delete_count, exam_state, created_at, updated_at)
     VALUES (${foreignCompany}, 'foreign-code', 'Başka kurum', 'dat-fmt', '[]', '4', 'Tamamlandı', '2026-01-01', '2026-01-01')`,
  );
  const foreignExam = Number(sql(`SELECT id FROM omr_exams WHERE exam_code = 'foreign-code'`));
  const finance = s.auth(await s.login(FINANCE));
  const calls = [
    ['get', '/omr/exams/result/list', { exam_id: examId }],
    ['get', '/omr/exams/answer-key-and-achievement-edit', { exam_id: examId }],
    ['post', '/omr/exams/publish', { exam_id: examId }],
    ['post', '/omr/exams/match/student', { exam_id: examId, exam_result_id: 1, registration_id: 1 }],
    ['post', '/omr/exams/answer-key-and-achievement-update', { exam_id: examId, answer_key: [{ booklet: 'A', answer_key_and_achievements: { turkce1: 'A', gains: 0 } }] }],
    ['get', '/omr/gains/list', {}],
    ['get', '/omr/answer_keys', {}],
    ['post', '/omr/exams/delete', { exam_id: examId }],
  ];
  for (const [method, path, params] of calls) {
    const send = (who, extra = {}) =>
      method === 'get'
        ? s.omr.get(path, { ...who, params: { company_id: company, ...params, ...extra } })
        : s.omr.post(path, { company_id: company, ...params, ...extra }, who);
    assert.equal((await send(finance)).status, 403, `${path} without the optical rights`);
    assert.equal((await send(auth, { company_id: foreignCompany })).status, 403, `${path} naming another institution`);
    if ('exam_id' in params && !path.includes('match'))
      assert.equal((await send(auth, { exam_id: foreignExam })).status, 404, `${path} on another institution’s exam`);
  }
  assert.equal(sql(`SELECT is_published FROM omr_exams WHERE id = ${foreignExam}`), '0');
  // The stored keys are the caller's own earlier exams only.
  sql(`UPDATE omr_exams SET answer_key = '[{"booklet":"A","answer_key_and_achievements":{"turkce1":"C","gains":0}}]' WHERE id = ${foreignExam}`);
  const keys = (await s.omr.get('/omr/answer_keys', auth)).data;
  assert.ok(!keys.some((k) => k.id === foreignExam), 'another institution’s key');
  assert.equal(keys.find((k) => k.id === examId).answer_key.answer_key_and_achievements.length, 40);
});

test('learning outcomes carry the fields the key pages read, with stable ids', async () => {
  const gains = (await s.omr.get('/omr/gains/list', auth)).data;
  assert.ok(gains.length > 10);
  assert.equal(new Set(gains.map((g) => g.id)).size, gains.length);
  for (const g of gains) for (const field of ['lesson', 'gain_code', 'gain_description', 'code', 'name']) assert.equal(typeof g[field], 'string', field);
  assert.ok(gains.some((g) => g.lesson === 'Fen Bilimleri'));
});

test('deleting the exam removes the whole code, its sheets and the registration detail’s entries', async () => {
  const matched = (await results()).results.find((r) => r.registration).registration.id;
  const res = await post('/omr/exams/delete', { exam_id: examId });
  assert.equal(res.status, 200);
  assert.equal((await get('/omr/exams/result/list', { exam_id: examId })).status, 404);
  assert.equal(sql(`SELECT COUNT(*) FROM omr_results WHERE exam_id = ${examId}`), '0');
  assert.equal(sql(`SELECT COUNT(*) FROM omr_jobs WHERE exam_id = ${examId}`), '0');
  const tab = await get('/omr/exams/result/detail/all-exams-analysis', { student_id: matched });
  assert.deepEqual(tab.data.student_exams, []);
});
