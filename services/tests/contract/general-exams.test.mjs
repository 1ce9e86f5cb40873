// Written exams over real HTTPS and SQLite: documents checked by their first
// bytes, only the service's own document addresses on update, the students of
// a branch or the chosen ones, the grade rules, the evaluator taken from the
// token, finalised evaluations locked, and delete taking the evaluations along.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { SAMPLE_PDF } from '../tools/student-app.mjs';
import { ADMIN, FINANCE, startServices } from './support.mjs';

let s;
let auth;
let company;
let userId;
let branch;

const sql = (query) => execFileSync('sqlite3', [join(s.dir, 'kelvora.db'), query], { encoding: 'utf8' }).trim();
const OLE2 = Buffer.from([0xd0, 0xcf, 0x11, 0xe0, 0xa1, 0xb1, 0x1a, 0xe1, 0, 0, 0, 0]);

function examForm(fields, documents = []) {
  const form = new FormData();
  const all = {
    company_id: company,
    class_id: branch.classes_id,
    branch_id: branch.id,
    registration_id: '',
    exam_name: '1. Dönem 1. Yazılı',
    exam_description: '<p>Üniteler 1-3</p>',
    exam_date: '2026-12-28T10:00:00.000Z',
    duration_minutes: '40',
    individual_assignment: 'false',
    ...fields,
  };
  for (const [key, value] of Object.entries(all)) form.append(key, String(value));
  for (const { name, data } of documents) form.append('documents', new Blob([data]), name);
  return form;
}

const create = (fields, documents) => s.api.post('/exam/general/create', examForm(fields, documents), auth);
const evaluations = (examId, as = auth) => s.api.get('/exam/general/evaluation/list', { ...as, params: { exam_id: examId } });
const list = () => s.api.get('/exam/general/list', { ...auth, params: { company_id: company, page: 1, limit: 50, sortBy: '' } });

before(async () => {
  s = await startServices();
  const admin = await s.login(ADMIN);
  auth = s.auth(admin);
  company = admin.user.company_id;
  userId = admin.user.id;
  const branches = (await s.api.get(`/classesBranch/list?company_id=${company}`, auth)).data;
  branch = branches[0];
});

after(async () => {
  await s?.stop();
});

test('documents are taken by what their first bytes are, and nothing is stored when one is refused', async () => {
  const cases = [
    ['Yazılı.pdf', SAMPLE_PDF, 200],
    ['Yazılı.doc', OLE2, 200],
    ['sahte.pdf', Buffer.from('MZ\x90\x00 not a pdf'), 400],
    ['sahte.doc', SAMPLE_PDF, 400],
    ['resim.png', Buffer.from('\x89PNG\r\n\x1a\nxx', 'latin1'), 400],
    ['bos.pdf', Buffer.alloc(0), 400],
  ];
  for (const [name, data, status] of cases) {
    const before = (await list()).data.totalResults;
    const res = await create({ exam_name: `Belge ${name}` }, [{ name, data }]);
    assert.equal(res.status, status, `${name}: ${JSON.stringify(res.data)}`);
    assert.equal((await list()).data.totalResults, before + (status === 200 ? 1 : 0), name);
    if (status === 200) {
      const address = res.data.data.documents[0];
      const file = await s.local.get(new URL(address).pathname, { responseType: 'arraybuffer' });
      assert.equal(file.status, 200);
      assert.deepEqual(Buffer.from(file.data), data, 'served as stored');
    }
  }
  // The document upload of the update dialog checks the same way.
  const upload = (name, data) => {
    const form = new FormData();
    form.append('company_id', String(company));
    form.append('documents', new Blob([data]), name);
    return s.api.post('/exam/general/documents/update', form, auth);
  };
  assert.equal((await upload('a.pdf', SAMPLE_PDF)).status, 200);
  assert.equal((await upload('a.pdf', OLE2)).status, 400);
});

test('create checks each field; an individual exam has its students and no class', async () => {
  const refusals = [
    [{ exam_name: '' }, 'Sınav adı belirtin.'],
    [{ exam_description: '<p>ab</p>' }, 'Sınav açıklaması belirtin.'],
    [{ exam_date: '' }, 'Lütfen sınav tarihini belirtin.'],
    [{ exam_date: '2026-02-30T10:00:00.000Z' }, 'Sınav tarihi geçersiz.'],
    [{ duration_minutes: '0' }, 'Süre belirtin.'],
    [{ class_id: '' }, 'Sınıf belirtin.'],
    [{ branch_id: '' }, 'Şube belirtin.'],
    [{ individual_assignment: 'true', registration_id: '' }, 'Bireysel atama için kayıt ID gereklidir.'],
    [{ individual_assignment: 'true', registration_id: '[]' }, 'En az bir kayıt ID belirtmelisiniz.'],
  ];
  for (const [fields, message] of refusals) {
    const res = await create(fields);
    assert.equal(res.status, 400, JSON.stringify(fields));
    assert.equal(res.data.message, message);
  }
  const students = (await evaluations((await create({})).data.data.id)).data.students;
  const chosen = students.slice(0, 2).map((st) => st.id);
  const res = await create({ individual_assignment: 'true', registration_id: JSON.stringify(chosen), class_id: '', branch_id: '', duration_minutes: '' });
  assert.equal(res.status, 200, JSON.stringify(res.data));
  const exam = res.data.data;
  assert.deepEqual(exam.registration_id, chosen);
  assert.equal(exam.class, null);
  assert.equal(exam.duration_minutes, null);
  assert.deepEqual(
    (await evaluations(exam.id)).data.students.map((st) => st.id),
    chosen,
  );
});

test('a branch exam lists the branch’s definite students of the active period', async () => {
  const exam = (await create({})).data.data;
  const listed = (await evaluations(exam.id)).data;
  assert.equal(listed.exam_name, '1. Dönem 1. Yazılı');
  const wanted = sql(
    `SELECT id FROM records WHERE collection = 'registrations' AND company_id = ${company}
       AND json_extract(data, '$.state') = 'certain' AND json_extract(data, '$.class_branch') = ${branch.id}
       AND json_extract(data, '$.period_id') = (SELECT id FROM records WHERE collection = 'periods'
           AND company_id = ${company} AND json_extract(data, '$.is_active') = 1)
     ORDER BY id`,
  )
    .split('\n')
    .map(Number);
  assert.ok(wanted.length >= 3);
  assert.deepEqual(
    listed.students.map((st) => st.id),
    wanted,
  );
  assert.ok(listed.students.every((st) => st.evaluation === null));
});

test('update keeps only document addresses this service gave out', async () => {
  const exam = (await create({}, [{ name: 'ilk.pdf', data: SAMPLE_PDF }])).data.data;
  const form = new FormData();
  form.append('company_id', String(company));
  form.append('documents', new Blob([SAMPLE_PDF]), 'ikinci.pdf');
  const uploaded = (await s.api.post('/exam/general/documents/update', form, auth)).data;
  const update = (documents) =>
    s.api.post(
      '/exam/general/update',
      { ...exam, company_id: company, individual_assignment: false, registration_id: '', documents },
      auth,
    );
  const own = [...exam.documents, ...uploaded];
  const foreign = own[0].replace(/\/files\/\d+\//, `/files/${company + 1}/`);
  for (const [documents, status] of [
    [own, 200],
    [['https://kotu.example/sinav.pdf'], 400],
    [['javascript:alert(1)'], 400],
    [[foreign], 400],
    [[own[0].replace(/\/[^/]+\/[^/]+$/, '/AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA/ilk.pdf')], 400],
    [[], 200],
  ]) {
    const res = await update(documents);
    assert.equal(res.status, status, JSON.stringify(documents));
    if (status === 400) assert.equal(res.data.message, 'Doküman adresi bu kuruma ait değil.');
  }
  const listed = (await list()).data.results.find((e) => e.id === exam.id);
  assert.deepEqual(listed.documents, []);
});

test('the grade rules: above 0 and at most 100, a number, both fields filled', async () => {
  const exam = (await create({})).data.data;
  const students = (await evaluations(exam.id)).data.students;
  const save = (student, note, description = 'Çok iyi') =>
    s.api.post(
      '/exam/general/evaluation/create',
      {
        company_id: company,
        exam_id: exam.id,
        registration_id: student.id,
        evaluation_note: note,
        evaluation_description: description,
        evaluator_id: 0,
        is_finalized: true,
      },
      auth,
    );
  const cases = [
    [100, 200],
    ['99.5', 200],
    [100.5, 400, "Not 100'den büyük olamaz"],
    [-1, 400, "Not 0'dan küçük olamaz"],
    [0, 400, "Not 0 olamaz; lütfen 0'dan büyük bir not girin."],
    ['on', 400, 'Not bir sayı olmalıdır.'],
    ['', 400, 'Lütfen not ve değerlendirme alanlarını doldurunuz.'],
    [70, 400, 'Lütfen not ve değerlendirme alanlarını doldurunuz.', ''],
  ];
  for (const [i, [note, status, message, description]] of cases.entries()) {
    const res = await save(students[i % students.length], note, description);
    assert.equal(res.status, status, `${JSON.stringify(note)}: ${JSON.stringify(res.data)}`);
    if (message) assert.equal(res.data.message, message);
  }
  const stored = (await evaluations(exam.id)).data.students.filter((st) => st.evaluation);
  assert.deepEqual(
    stored.map((st) => st.evaluation[0].evaluation_note),
    [100, 99.5],
  );
  // A student who is not the exam's is refused.
  const outsider = sql(
    `SELECT id FROM records WHERE collection = 'registrations' AND company_id = ${company}
       AND json_extract(data, '$.class_branch') <> ${branch.id} LIMIT 1`,
  );
  assert.equal((await save({ id: Number(outsider) }, 80)).status, 400);
});

test('the evaluator is whoever is signed in, and a finalised evaluation is locked', async () => {
  const exam = (await create({})).data.data;
  const [first, second] = (await evaluations(exam.id)).data.students;
  const body = {
    company_id: company,
    exam_id: exam.id,
    registration_id: first.id,
    evaluation_note: 75,
    evaluation_description: 'İyi',
    evaluator_id: 999,
  };
  const draft = await s.api.post('/exam/general/evaluation/create', { ...body, is_finalized: false }, auth);
  assert.equal(draft.status, 200, JSON.stringify(draft.data));
  assert.equal((await s.api.post('/exam/general/evaluation/create', { ...body, is_finalized: true }, auth)).status, 400, 'one evaluation a student');
  const id = draft.data.data.id;
  const update = (changes) => s.api.post('/exam/general/evaluation/update', { ...body, id, ...changes }, auth);
  assert.equal((await update({ evaluation_note: 80, is_finalized: true })).status, 200);
  const row = (await evaluations(exam.id)).data.students.find((st) => st.id === first.id).evaluation[0];
  assert.equal(row.evaluator_id, userId, 'not the 999 that was sent');
  assert.ok(row.evaluator.name);
  assert.equal(row.is_finalized, true);
  // Sent again as stored it changes nothing; different values are refused.
  assert.equal((await update({ evaluation_note: 80, evaluator_id: 0, is_finalized: true })).status, 200);
  const refused = await update({ evaluation_note: 90, is_finalized: true });
  assert.equal(refused.status, 400);
  assert.equal(refused.data.message, 'Tamamlanmış bir değerlendirme değiştirilemez.');
  const after = (await evaluations(exam.id)).data.students.find((st) => st.id === first.id).evaluation[0];
  assert.equal(after.evaluation_note, 80);
  assert.equal(after.evaluator_id, userId);
  // The update names the row's own evaluation.
  assert.equal((await update({ registration_id: second.id })).status, 404);
});

test('delete takes the evaluations along', async () => {
  const exam = (await create({})).data.data;
  const [student] = (await evaluations(exam.id)).data.students;
  await s.api.post(
    '/exam/general/evaluation/create',
    { company_id: company, exam_id: exam.id, registration_id: student.id, evaluation_note: 60, evaluation_description: 'Orta', is_finalized: true },
    auth,
  );
  const count = () => Number(sql(`SELECT COUNT(*) FROM records WHERE collection = 'general_exam_evaluations' AND json_extract(data, '$.exam_id') = ${exam.id}`));
  assert.equal(count(), 1);
  assert.equal((await s.api.post('/exam/general/delete', { id: exam.id, company_id: company }, auth)).status, 200);
  assert.equal(count(), 0);
  assert.equal((await evaluations(exam.id)).status, 404);
  assert.ok(!(await list()).data.results.some((e) => e.id === exam.id));
});

test('another institution and a user without the exam rights are kept out', async () => {
  const exam = (await create({})).data.data;
  const finance = s.auth(await s.login(FINANCE));
  assert.equal((await s.api.get('/exam/general/list', { ...finance, params: { company_id: company } })).status, 403);
  assert.equal((await evaluations(exam.id, finance)).status, 403);
  assert.equal((await s.api.get('/exam/general/list', { ...auth, params: { company_id: company + 1 } })).status, 403);
  assert.equal((await s.api.post('/exam/general/delete', { id: exam.id, company_id: company + 1 }, auth)).status, 403);
  // An exam id of another institution is not found.
  sql(`UPDATE records SET company_id = ${company + 1} WHERE collection = 'general_exams' AND id = ${exam.id}`);
  assert.equal((await evaluations(exam.id)).status, 404);
});
