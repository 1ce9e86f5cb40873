// The report pages' calls over real HTTPS and SQLite: one sheet's record, its
// analysis made once and kept, a student's exams newest first with the
// registration detail's summary, and the practice-exam library whose files
// open without a token and are read by pdfinfo.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { KEY_A, KEY_B, answers, examResults, readDatExam } from '../tools/dat-exam.mjs';
import { ADMIN, FINANCE, startServices } from './support.mjs';

let s;
let auth;
let company;
let students;
let firstExam;
let secondExam;

const get = (path, params = {}, as = auth) => s.omr.get(path, { ...as, params: { company_id: company, ...params } });
const sql = (query) => execFileSync('sqlite3', [join(s.dir, 'kelvora.db'), query], { encoding: 'utf8' }).trim();

before(async () => {
  s = await startServices();
  const admin = await s.login(ADMIN);
  auth = s.auth(admin);
  company = admin.user.company_id;
  // Three definite students of one class, so the class average has company.
  students = sql(
    `SELECT id || '|' || json_extract(data, '$.identity') || '|' || json_extract(data, '$.name_lastname') FROM records
     WHERE collection = 'registrations' AND company_id = ${company} AND json_extract(data, '$.state') = 'certain'
       AND length(json_extract(data, '$.identity')) = 11
       AND json_extract(data, '$.class_id') = (SELECT json_extract(data, '$.class_id') FROM records
           WHERE collection = 'registrations' AND company_id = ${company} AND json_extract(data, '$.state') = 'certain'
           ORDER BY id LIMIT 1)
     ORDER BY id LIMIT 3`,
  )
    .split('\n')
    .map((line) => {
      const [id, identity, name] = line.split('|');
      return { id: Number(id), identity, name };
    });
  assert.equal(students.length, 3);
  const [a, b, c] = students;
  firstExam = await readDatExam({
    omr: s.omr,
    auth,
    company,
    name: 'Deneme 1',
    sheets: [
      { name: a.name, tc: a.identity, booklet: 'A', lessons: { türkçe: answers(KEY_A.türkçe, 8, 2), matematik: answers(KEY_A.matematik, 6, 0) } },
      { name: b.name, tc: b.identity, booklet: 'B', lessons: { türkçe: answers(KEY_B.türkçe, 5, 4), matematik: answers(KEY_B.matematik, 5, 5) } },
      // Marks booklet C, which the key does not have.
      { name: c.name, tc: c.identity, booklet: 'C', lessons: { türkçe: answers(KEY_A.türkçe, 3, 0), matematik: answers(KEY_A.matematik, 2, 0) } },
    ],
  });
  secondExam = await readDatExam({
    omr: s.omr,
    auth,
    company,
    name: 'Deneme 2',
    sheets: [{ name: a.name, tc: a.identity, booklet: 'A', lessons: { türkçe: answers(KEY_A.türkçe, 10, 0), matematik: answers(KEY_A.matematik, 9, 1) } }],
  });
});

after(async () => {
  await s?.stop();
});

test('one sheet: the record the report draws, and 404 for a sheet that is not the institution’s', async () => {
  const [top] = await examResults({ omr: s.omr, auth, company, examId: firstExam });
  const res = await get('/omr/exams/result/detail/list', { exam_result_id: top.id });
  assert.equal(res.status, 200, JSON.stringify(res.data));
  const record = res.data;
  assert.equal(record.id, top.id);
  assert.equal(record.registration.id, students[0].id);
  assert.equal(record.rank, 1);
  assert.equal(record.exam.name, 'Deneme 1');
  assert.deepEqual(Object.keys(record.omr_forms.template_json.fieldBlocks), ['turkce', 'matematik']);
  assert.equal(record.analysis, null, 'not analysed before the call');
  for (const [params, status] of [
    [{ exam_result_id: 999999 }, 404],
    [{ exam_result_id: 'abc' }, 400],
    [{}, 400],
  ])
    assert.equal((await get('/omr/exams/result/detail/list', params)).status, status, JSON.stringify(params));
});

test('the analysis is made once: a second call answers the stored one unchanged', async () => {
  const rows = await examResults({ omr: s.omr, auth, company, examId: firstExam });
  const sheet = rows.find((r) => r.registration?.id === students[0].id);
  const first = await get('/omr/exams/result/detail/analysis', { exam_result_id: sheet.id });
  assert.equal(first.status, 200, JSON.stringify(first.data));
  const { analysis } = first.data;
  assert.deepEqual(
    analysis.lessons.map((l) => [l.name, l.correct, l.incorrect, l.blank, l.net]),
    [
      ['turkce', 8, 2, 0, 7.5],
      ['matematik', 6, 0, 4, 6],
    ],
  );
  assert.equal(analysis.participants, 3);
  assert.equal(analysis.class_average.participants, 3, 'all three are in one class');
  const mean = rows.reduce((sum, r) => sum + r.score, 0) / rows.length;
  assert.ok(Math.abs(analysis.exam_average.score - mean) < 0.006);
  await new Promise((r) => setTimeout(r, 1100));
  const again = await get('/omr/exams/result/detail/analysis', { exam_result_id: sheet.id });
  assert.deepEqual(again.data.analysis, analysis, 'same analysis, same time');
  const record = (await get('/omr/exams/result/detail/list', { exam_result_id: sheet.id })).data;
  assert.deepEqual(record.analysis, analysis, 'kept with the result');
});

test('a student’s exams come newest first; the registration detail reads them oldest first with a summary', async () => {
  const res = await get('/omr/exams/report', { registration_id: students[0].id });
  assert.equal(res.status, 200, JSON.stringify(res.data));
  assert.deepEqual(
    res.data.map((r) => r.exam.name),
    ['Deneme 2', 'Deneme 1'],
  );
  assert.deepEqual((await get('/omr/exams/report', { registration_id: students[1].id })).data.map((r) => r.exam.name), ['Deneme 1']);
  assert.equal((await get('/omr/exams/report', { registration_id: 0 })).status, 400);

  const tab = await get('/omr/exams/result/detail/all-exams-analysis', { student_id: students[0].id });
  assert.equal(tab.status, 200);
  assert.equal(tab.data.total_exams, 2);
  assert.deepEqual(
    tab.data.student_exams.map((r) => r.exam.name),
    ['Deneme 1', 'Deneme 2'],
  );
  const text = tab.data.ai_analysis.analysis;
  assert.match(text, /^1\. Genel Durum:\n- Toplam 2 sınavın puan ortalaması \d+,\d\d\n/);
  assert.match(text, /4\. Gelişim:\n- İlk sınava göre puan \d+,\d\d arttı/);
  // Sections are found by "<number>. ": no figure in the text may end in a dot.
  assert.equal(text.split(/\d+\.\s/).filter((p) => p.trim()).length, 4);
  assert.equal(tab.data.is_cached, false, 'the second exam has no analysis yet');
});

test('the practice-exam library: folders with real files, searched by folder or file name', async () => {
  const res = await get('/omr/exams/essays/list', { search: '' });
  assert.equal(res.status, 200);
  assert.deepEqual(
    res.data.map((f) => [f.name, f.children.map((c) => c.file_name)]),
    [
      ['LGS Deneme Sınavları', ['LGS Deneme 1.pdf', 'LGS Deneme 2.pdf', 'LGS Cevap Anahtarları.xlsx']],
      ['TYT Deneme Sınavları', ['TYT Deneme 1.pdf', 'TYT Deneme 2.pdf']],
      ['AYT Deneme Sınavları', []],
    ],
  );
  for (const [search, wanted] of [
    ['tyt', [['TYT Deneme Sınavları', 2]]],
    ['CEVAP anahtar', [['LGS Deneme Sınavları', 1]]],
    ['deneme 2', [['LGS Deneme Sınavları', 1], ['TYT Deneme Sınavları', 1]]],
    ['yok böyle', []],
  ]) {
    const found = (await get('/omr/exams/essays/list', { search })).data;
    assert.deepEqual(
      found.map((f) => [f.name, f.children.length]),
      wanted,
      search,
    );
  }
  const dir = mkdtempSync(join(tmpdir(), 'kelvora-essays-'));
  const tyt = res.data[1].children[0];
  assert.equal(tyt.file_type, 'pdf');
  assert.match(tyt.file_url, /^https:\/\//);
  // Opened by the system browser: no token.
  const file = await s.omr.get(tyt.file_url, { responseType: 'arraybuffer' });
  assert.equal(file.status, 200);
  assert.equal(file.headers['content-type'], 'application/pdf');
  writeFileSync(join(dir, 'tyt.pdf'), Buffer.from(file.data));
  const info = execFileSync('pdfinfo', [join(dir, 'tyt.pdf')], { encoding: 'utf8' });
  assert.match(info, /Pages:\s+4/, '120 questions over four pages');
  const text = execFileSync('pdftotext', [join(dir, 'tyt.pdf'), '-'], { encoding: 'utf8' });
  assert.match(text, /TYT Deneme Sinavi 1/);
  assert.match(text, /120\) Soru 120/);
  const workbook = await s.omr.get(res.data[0].children[2].file_url, { responseType: 'arraybuffer' });
  assert.equal(Buffer.from(workbook.data).subarray(0, 2).toString(), 'PK');
});

test('only the optical exam rights of the caller’s own institution', async () => {
  const finance = s.auth(await s.login(FINANCE));
  const [top] = await examResults({ omr: s.omr, auth, company, examId: secondExam });
  for (const [path, params] of [
    ['/omr/exams/result/detail/list', { exam_result_id: top.id }],
    ['/omr/exams/result/detail/analysis', { exam_result_id: top.id }],
    ['/omr/exams/report', { registration_id: students[0].id }],
    ['/omr/exams/essays/list', {}],
  ]) {
    assert.equal((await get(path, params, finance)).status, 403, `${path} without the rights`);
    assert.equal((await get(path, { ...params, company_id: company + 1 })).status, 403, `${path} for another institution`);
  }
});
