/* global console, process, document, window, performance, requestAnimationFrame */
// The definite-registration list over about 5,000 seeded students in headless chromium: time from
// opening the list to its first rows, and from asking for the next page to its rows.
import { freshDashboard, report, withPanelBench } from './support.mjs';

const runs = Number(process.argv[2] ?? 20);

await withPanelBench({ name: 'applications', seedStudents: 5610 }, async (bench) => {
  const { origin, context } = bench;
  const page = await context.newPage();
  await bench.signIn(page);

  const firstRows = [];
  const nextPage = [];
  const rowsShown = (expectFirst) =>
    page.evaluate(
      (first) =>
        new Promise((resolve) => {
          const start = performance.now();
          const check = () => {
            const cell = document.querySelector('tbody tr td');
            if (cell && (first === null || cell.textContent !== first))
              resolve([performance.now() - start, cell.textContent]);
            else requestAnimationFrame(check);
          };
          check();
        }),
      expectFirst,
    );
  for (let run = 0; run < runs + 1; run += 1) {
    // A fresh load each run, so that neither page comes from the query cache.
    await freshDashboard(page, origin);
    const started = Date.now();
    await page.evaluate(() => (window.location.hash = '#/applications/registration'));
    const [, first] = await rowsShown(null);
    const opened = Date.now() - started;
    const next = Date.now();
    await page.getByRole('button', { name: 'Sonraki sayfa' }).first().click();
    await rowsShown(first);
    if (run >= 1) {
      // The first run also loads the page's code.
      firstRows.push(opened);
      nextPage.push(Date.now() - next);
    }
  }
  console.log('applications-browser: definite registrations list, about 5,000 students');
  report('first rows', firstRows, 22);
  report('next page', nextPage, 22);
});
