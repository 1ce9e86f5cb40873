// An exam read from a DAT file of N students (default 2,000; four lessons of 20 questions, booklets A
// and B): the start call with the parse, the reading job (score, match, rank), the result list of the
// whole code, and an answer-key correction that scores and ranks every sheet again.
import { performance } from "node:perf_hooks";
import { ADMIN, startServices } from "../tests/contract/support.mjs";

const students = Number(process.argv[2] ?? 2000);
const lessons = ["TÜRKÇE", "MATEMATİK", "FEN BİLİMLERİ", "SOSYAL BİLGİLER"];
const key = { A: "ABCDEABCDEABCDEABCDE", B: "EDCBAEDCBAEDCBAEDCBA" };
const pad = (text, width) => [...text].concat(Array(width).fill(" ")).slice(0, width).join("");
const fmt = ["DENEME", "ADI SOYADI;1;24;", "KİTAPÇIK;25;1;AB", ...lessons.map((l, i) => `${l};${26 + i * 20};20;ABCDE`)].join("\r\n");
const lines = ["A", "B"].map((b) => pad("", 24) + b + key[b].repeat(lessons.length));
for (let i = 0; i < students; i++) {
  const booklet = i % 2 ? "B" : "A";
  let marks = "";
  for (let q = 0; q < 20 * lessons.length; q++) {
    const letter = key[booklet][q % 20];
    const roll = (i * 31 + q * 17) % 10;
    marks += roll < 6 ? letter : roll < 9 ? (letter === "A" ? "B" : "A") : " ";
  }
  lines.push(pad(`ÖĞRENCİ ${i + 1}`, 24) + booklet + marks);
}
const dat = lines.join("\r\n") + "\r\n";

const s = await startServices();
try {
  const admin = await s.login(ADMIN);
  const auth = s.auth(admin);
  const company = admin.user.company_id;
  const form = new FormData();
  for (const [k, v] of Object.entries({ company_id: String(company), name: "Ölçüm", exam_type: "dat-fmt", correct_delete_count: "4", score_type: "lgs", answer_key_and_achievements: "[]" }))
    form.append(k, v);
  form.append("dat_file", new Blob([dat]), "olcum.dat");
  form.append("fmt_file", new Blob([fmt]), "olcum.fmt");
  let t = performance.now();
  const start = await s.omr.post("/omr/form/exam/dat-fmt/reading", form, auth);
  if (start.status !== 200) throw new Error(JSON.stringify(start.data));
  const startMs = performance.now() - t;
  const examId = start.data.exam_id;
  const params = { company_id: company, page: 1, limit: 50 };
  for (;;) {
    const row = (await s.omr.get("/omr/exams/list", { ...auth, params })).data.results.find((r) => r.id === examId);
    if (row.exam_state !== "İşleniyor") break;
    await new Promise((r) => setTimeout(r, 20));
  }
  const readMs = performance.now() - t;
  t = performance.now();
  const list = await s.omr.get("/omr/exams/result/list", { ...auth, params: { company_id: company, exam_id: examId, page: 1, limit: 10 } });
  const listMs = performance.now() - t;
  const answerKey = (await s.omr.get("/omr/exams/answer-key-and-achievement-edit", { ...auth, params: { company_id: company, exam_id: examId } })).data.answer_key;
  answerKey[0].answer_key_and_achievements = { ...answerKey[0].answer_key_and_achievements, turkce1: "B" };
  t = performance.now();
  const update = await s.omr.post("/omr/exams/answer-key-and-achievement-update", { company_id: company, exam_id: examId, answer_key: answerKey }, auth);
  const updateMs = performance.now() - t;
  if (update.status !== 200 || list.data.results.length !== students) throw new Error("unexpected answer");
  console.log(`omr-dat-exam: ${students} sheets, ${(dat.length / 1024).toFixed(0)} KiB DAT`);
  console.log(`  start (parse, queue):        ${startMs.toFixed(0)} ms`);
  console.log(`  start → Tamamlandı (score, match, rank): ${readMs.toFixed(0)} ms`);
  console.log(`  result list of the code:     ${listMs.toFixed(0)} ms (${(JSON.stringify(list.data).length / 1048576).toFixed(1)} MiB)`);
  console.log(`  key edit (re-score, re-rank): ${updateMs.toFixed(0)} ms`);
} finally {
  await s.stop();
}
