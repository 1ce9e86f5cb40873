/* global console, process, document, window, FormData, Blob, Response, Buffer, setTimeout */
// The results page of an exam of 2,000 sheets read from a DAT file, in headless chromium: time from
// opening the page to its first ranked rows (every sheet fetched, scored and sorted in the panel),
// and from "Excel İndir" to the saved workbook.
import { callService, freshDashboard, report, withPanelBench } from './support.mjs';

const runs = Number(process.argv[2] ?? 10);
const students = Number(process.argv[3] ?? 2000);

await withPanelBench({ name: 'exam-results', contextOptions: { acceptDownloads: true } }, async (bench) => {
  const { origin, context, admin } = bench;
  const page = await context.newPage();
  await bench.signIn(page);

  // The exam: four lessons of 20 questions, booklets A and B, started and read through the OMR API.
  const login = await callService(bench.ca, bench.api, 'POST', '/auth/login', {
    body: { email: admin.email, password: admin.password },
  });
  const token = login.tokens.access.token;
  const company = login.user.company_id;
  const lessons = ['TÜRKÇE', 'MATEMATİK', 'FEN BİLİMLERİ', 'SOSYAL BİLGİLER'];
  const key = { A: 'ABCDEABCDEABCDEABCDE', B: 'EDCBAEDCBAEDCBAEDCBA' };
  const pad = (text, width) => [...text].concat(Array(width).fill(' ')).slice(0, width).join('');
  const fmt = [
    'DENEME',
    'ADI SOYADI;1;24;',
    'KİTAPÇIK;25;1;AB',
    ...lessons.map((l, i) => `${l};${26 + i * 20};20;ABCDE`),
  ].join('\r\n');
  const lines = ['A', 'B'].map((b) => pad('', 24) + b + key[b].repeat(lessons.length));
  for (let i = 0; i < students; i++) {
    const booklet = i % 2 ? 'B' : 'A';
    let marks = '';
    for (let q = 0; q < 20 * lessons.length; q++) {
      const letter = key[booklet][q % 20];
      const roll = (i * 31 + q * 17) % 10;
      marks += roll < 6 ? letter : roll < 9 ? (letter === 'A' ? 'B' : 'A') : ' ';
    }
    lines.push(pad(`ÖĞRENCİ ${i + 1}`, 24) + booklet + marks);
  }
  const form = new FormData();
  for (const [k, v] of Object.entries({
    company_id: String(company),
    name: 'Ölçüm',
    exam_type: 'dat-fmt',
    correct_delete_count: '4',
    score_type: 'lgs',
    answer_key_and_achievements: '[]',
  }))
    form.append(k, v);
  form.append('dat_file', new Blob([lines.join('\r\n') + '\r\n']), 'olcum.dat');
  form.append('fmt_file', new Blob([fmt]), 'olcum.fmt');
  const multipart = new Response(form);
  const started = await callService(bench.ca, bench.omr, 'POST', '/omr/form/exam/dat-fmt/reading', {
    data: Buffer.from(await multipart.arrayBuffer()),
    headers: { 'content-type': multipart.headers.get('content-type') },
    token,
  });
  const examId = started.exam_id;
  for (;;) {
    const list = await callService(
      bench.ca,
      bench.omr,
      'GET',
      `/omr/exams/list?company_id=${company}&page=1&limit=10`,
      { token },
    );
    if (list.results.find((r) => r.id === examId)?.exam_state === 'Tamamlandı') break;
    await new Promise((r) => setTimeout(r, 50));
  }

  const firstRender = [];
  const exports = [];
  const firstRow = () =>
    page.waitForFunction(
      () => document.querySelector('[aria-label="Sınav sonuçları"] tbody tr td')?.textContent === '1.',
      null,
      { timeout: 120_000, polling: 'raf' },
    );
  for (let run = 0; run < runs + 1; run += 1) {
    // A fresh load each run, so that the results do not come from the query cache.
    await freshDashboard(page, origin);
    const start = Date.now();
    await page.evaluate((id) => (window.location.hash = `#/general-exam/optical/exam-details/${id}`), examId);
    await firstRow();
    const opened = Date.now() - start;
    const download = page.waitForEvent('download', { timeout: 120_000 });
    await page.getByRole('button', { name: 'İşlemler', exact: true }).click();
    const asked = Date.now();
    await page.getByRole('menuitem', { name: 'Excel İndir' }).click();
    await download;
    if (run >= 1) {
      // The first run also loads the page's code and the workbook writer.
      firstRender.push(opened);
      exports.push(Date.now() - asked);
    }
  }
  console.log(`exam-results: results page of an exam of ${students} sheets`);
  report('first ranked rows', firstRender, 22);
  report('Excel export', exports, 22);
});
