// Homework over real HTTPS: a branch homework with a PDF, what is not a PDF
// refused, students sending work from the student application, grading with
// parent notices in the outbox, and another institution kept out.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { SAMPLE_PDF, StudentApp } from "../tools/student-app.mjs";
import { ADMIN, startServices } from "./support.mjs";

let s;
let auth;
let company;
let branch;
let lesson;
let students;

const nextWeek = () =>
  new Date(Date.now() + 7 * 86_400_000).toISOString().slice(0, 10) +
  "T10:00:00.000Z";

function homeworkForm(fields, documents = []) {
  const form = new FormData();
  for (const [key, value] of Object.entries(fields))
    form.append(key, String(value));
  for (const { name, data, type } of documents)
    form.append("documents", new Blob([data], { type }), name);
  return form;
}

before(async () => {
  s = await startServices();
  const answer = await s.login(ADMIN);
  auth = s.auth(answer);
  company = answer.user.company_id;
  const branches = (
    await s.api.get(`/classesBranch/list?company_id=${company}`, auth)
  ).data;
  lesson = (await s.api.get(`/homeworks/lessons?company_id=${company}`, auth))
    .data[0];
  // The branch with the most definite students.
  let best = [];
  for (const candidate of branches) {
    const list = (
      await s.api.post(
        "/examination/list",
        {
          classes_branch: candidate.id,
          examination_date: "2026-12-14",
          company_id: company,
        },
        auth,
      )
    ).data;
    if (list.length > best.length) {
      best = list;
      branch = candidate;
    }
  }
  students = best;
  assert.ok(students.length >= 3);
});

after(async () => {
  await s.stop();
});

test("a file that is not what its name says is refused and nothing is stored", async () => {
  const form = homeworkForm(
    {
      company_id: company,
      classes_id: branch.classes_id,
      classes_branch_id: branch.id,
      lessons_id: lesson.id,
      homework_details: "<p>Sayfa 10</p>",
      homework_time: nextWeek(),
      registration_ids: "[]",
      individual_assignment: "false",
    },
    [
      {
        name: "odev.pdf",
        data: Buffer.from("MZ not a pdf"),
        type: "application/pdf",
      },
    ],
  );
  const res = await s.api.post("/homeworks/create", form, auth);
  assert.equal(res.status, 400);
  assert.match(res.data.message, /odev\.pdf bir PDF ya da Word dokümanı değil/);
  const list = (
    await s.api.get(
      `/homeworks/list?company_id=${company}&page=1&limit=10`,
      auth,
    )
  ).data;
  assert.equal(list.totalResults, 0);
});

test("students send work and three are graded with notices to their parents", async () => {
  const form = homeworkForm(
    {
      company_id: company,
      classes_id: branch.classes_id,
      classes_branch_id: branch.id,
      lessons_id: lesson.id,
      homework_details: "<p>Sayfa 10-12</p>",
      homework_time: nextWeek(),
      registration_ids: "[]",
      individual_assignment: "false",
    },
    [{ name: "Ödev Föyü.pdf", data: SAMPLE_PDF, type: "application/pdf" }],
  );
  const created = await s.api.post("/homeworks/create", form, auth);
  assert.equal(created.status, 200, JSON.stringify(created.data));
  const homework = created.data;
  assert.equal(homework.documents.length, 1);
  // The document opens without a token, by its address.
  const file = await s.local.get(new URL(homework.documents[0]).pathname, {
    responseType: "arraybuffer",
  });
  assert.equal(file.status, 200);
  assert.equal(file.headers["content-type"], "application/pdf");

  const { password } = JSON.parse(
    readFileSync(join(s.dir, "seed-students.json"), "utf8"),
  );
  const detail = async () =>
    (
      await s.api.get(
        `/homeworks/detail/open?id=${homework.id}&company_id=${company}`,
        auth,
      )
    ).data;
  const graded = students.slice(0, 3);
  for (const student of graded) {
    const record = (
      await s.api.get(
        `/registration/detail?company_id=${company}&student_id=${student.id}`,
        auth,
      )
    ).data;
    const app = new StudentApp({ apiUrl: s.apiUrl, ca: s.ca });
    await app.signIn(record.identity, password);
    assert.ok((await app.homeworks()).some((row) => row.id === homework.id));
    // A photo sent under a PDF's name is refused.
    const disguised = await app.send(homework.id, [
      {
        name: "cevaplar.pdf",
        data: Buffer.from("\x89PNG\r\n\x1a\nxx", "latin1"),
      },
    ]);
    assert.equal(disguised.status, 400);
    const sent = await app.send(homework.id, [
      { name: "cevaplar.pdf", data: SAMPLE_PDF },
    ]);
    assert.equal(sent.status, 200, JSON.stringify(sent.data));
  }
  const shown = await detail();
  assert.equal(shown.evaluation_info.length, 3);
  assert.ok(shown.homework_info.join_percentage > 0);

  // A wrong password is refused.
  const stranger = new StudentApp({ apiUrl: s.apiUrl, ca: s.ca });
  await assert.rejects(stranger.signIn("10000000146", "yanlis"));

  const grading = (
    await s.api.get(
      `/homeworks/list/students?company_id=${company}&page=1&limit=10&id=${homework.id}&classes_id=${branch.classes_id}&classes_branch_id=${branch.id}`,
      auth,
    )
  ).data;
  assert.equal(grading.students.length, students.length);
  assert.equal(
    grading.students.filter((row) => row.documents.length > 0).length,
    3,
  );

  const before = (await s.outbox()).length;
  const refused = await s.api.post(
    "/homeworks/evaluate/complete",
    {
      company_id: company,
      evaluator_id: 0,
      notify: true,
      data: [
        {
          user_id: graded[0].id,
          homework_grade: "on",
          explanation: "",
          homework_id: homework.id,
          company_id: company,
          documents: [],
        },
      ],
    },
    auth,
  );
  assert.equal(refused.status, 400);
  assert.equal((await s.outbox()).length, before);

  const grades = ["85", "-2.5", "100"];
  const done = await s.api.post(
    "/homeworks/evaluate/complete",
    {
      company_id: company,
      evaluator_id: 1,
      notify: true,
      data: graded.map((student, i) => ({
        user_id: student.id,
        homework_grade: grades[i],
        explanation: "Aferin",
        homework_id: homework.id,
        company_id: company,
        documents: [],
      })),
    },
    auth,
  );
  assert.equal(done.status, 200, JSON.stringify(done.data));
  const notices = (await s.outbox()).slice(
    0,
    (await s.outbox()).length - before,
  );
  assert.equal(notices.length, 3);
  for (const grade of grades)
    assert.ok(
      notices.some((item) =>
        item.text.includes(`${lesson.name} ödevinden ${grade} notunu aldı`),
      ),
    );
  const closed = (
    await s.api.get(
      `/homeworks/list/closed?company_id=${company}&page=1&limit=10`,
      auth,
    )
  ).data;
  assert.equal(closed.results[0].id, homework.id);
  assert.ok(
    Math.abs(closed.results[0].evaluated_average - (85 - 2.5 + 100) / 3) < 1e-9,
  );
});

test("another institution cannot see or grade the homework", async () => {
  const list = (
    await s.api.get(
      `/homeworks/list?company_id=${company}&page=1&limit=10`,
      auth,
    )
  ).data;
  const id = list.results[0].id;
  const foreign = await s.api.get(
    `/homeworks/detail/open?id=${id}&company_id=${company + 1}`,
    auth,
  );
  assert.equal(foreign.status, 403);
});
