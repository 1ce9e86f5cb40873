/* global console, process, window */
// The lesson catalogues and the attendance page in headless chromium against the local services:
// time from opening each catalogue to its first rows, from "Filtrele" to a branch's roll-call rows,
// and from confirming a roll call to its success toast.
import { freshDashboard, report, shownAfter, withPanelBench } from './support.mjs';

const runs = Number(process.argv[2] ?? 20);
const seedStudents = process.env.KELVORA_BENCH_STUDENTS ?? '600';

await withPanelBench({ name: 'lessons', seedStudents }, async (bench) => {
  const { origin, context } = bench;
  const page = await context.newPage();
  await bench.signIn(page);

  const catalogues = [
    ['classes, first rows', '#/lessons/classes'],
    ['branches, first rows', '#/lessons/branch'],
    ['lessons, first rows', '#/lessons/management'],
  ];
  const figures = new Map(catalogues.map(([name]) => [name, []]));
  const filtered = [];
  const saved = [];
  let students = 0;
  let branchName = '';
  for (let run = 0; run < runs + 1; run += 1) {
    for (const [name, hash] of catalogues) {
      await freshDashboard(page, origin);
      const started = Date.now();
      await page.evaluate((target) => (window.location.hash = target), hash);
      await shownAfter(page, 'main tbody tr td:not([colspan])');
      if (run >= 1) figures.get(name).push(Date.now() - started);
    }

    // Attendance: a branch with about forty students, a weekday further back each run (never written yet).
    await freshDashboard(page, origin);
    await page.evaluate(() => (window.location.hash = '#/lessons/examination'));
    const branch = page.getByLabel('Şube:', { exact: true });
    await branch.locator('option').nth(1).waitFor({ state: 'attached' });
    if (!branchName) {
      const labels = await branch.locator('option').allInnerTexts();
      branchName = labels.find((label) => label.includes(' - ')) ?? labels[1];
    }
    await branch.selectOption({ label: branchName });
    const day = new Date(Date.UTC(2026, 10, 30 - 7 * run)).toISOString().slice(0, 10);
    await page.getByLabel('Tarih:', { exact: true }).fill(day);
    let started = Date.now();
    await page.getByRole('button', { name: 'Filtrele' }).click();
    await shownAfter(page, 'table[aria-label="Yoklama listesi"] tbody tr input[type="checkbox"]');
    const rowsTook = Date.now() - started;
    const table = page.getByRole('table', { name: 'Yoklama listesi' });
    students = await table.locator('tbody tr').count();
    for (let index = 0; index < 3; index += 1)
      await table.locator('tbody tr').nth(index).getByRole('checkbox').check();
    await page.getByRole('button', { name: "Yoklama'yı Bitir" }).click();
    const question = page.getByRole('alertdialog').or(page.getByRole('dialog'));
    await question.getByRole('button', { name: "Yoklama'yı Bitir" }).waitFor();
    started = Date.now();
    await question.getByRole('button', { name: "Yoklama'yı Bitir" }).click();
    await page.getByText('Yoklama başarıyla alındı.').first().waitFor();
    const saveTook = Date.now() - started;
    if (run >= 1) {
      // The first run also loads each page's code.
      filtered.push(rowsTook);
      saved.push(saveTook);
    }
  }
  console.log('lessons-browser: catalogue pages and attendance in chromium');
  for (const [name, times] of figures) report(name, times, 34);
  report('roll call, Filtrele to rows', filtered, 34, `, ${students} students of ${branchName}`);
  report('roll call, confirm to saved', saved, 34, ', 3 absent with notices');
});
