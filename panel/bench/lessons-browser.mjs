/* global console, process, URL, document, window, performance, requestAnimationFrame, localStorage, location */
// The lesson catalogues and the attendance page in headless chromium against the local services:
// time from opening each catalogue to its first rows, from "Filtrele" to a branch's roll-call rows,
// and from confirming a roll call to its success toast.
import { execFileSync, spawn } from 'node:child_process';
import { createHash, X509Certificate } from 'node:crypto';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { extname, join, normalize } from 'node:path';
import { chromium } from 'playwright-core';

const runs = Number(process.argv[2] ?? 20);
const build = process.env.KELVORA_BUILD ?? new URL('../../build', import.meta.url).pathname;
const binary = join(build, 'services', 'kelvora-services');
const ports = { api: 48463, omr: 48464, site: 48465 };
const outDir = mkdtempSync(join(tmpdir(), 'kelvora-bench-lessons-'));
const dataDir = mkdtempSync(join(tmpdir(), 'kelvora-bench-lessons-data-'));
const types = {
  '.html': 'text/html',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.svg': 'image/svg+xml',
  '.woff2': 'font/woff2',
};
async function startServices(origin) {
  const child = spawn(
    binary,
    [
      '--reset',
      '--data',
      dataDir,
      '--api-port',
      `${ports.api}`,
      '--omr-port',
      `${ports.omr}`,
      '--site-port',
      `${ports.site}`,
      '--seed-students',
      process.env.KELVORA_BENCH_STUDENTS ?? '600',
      '--cors-origin',
      origin,
    ],
    { stdio: ['ignore', 'pipe', 'ignore'] },
  );
  await new Promise((resolve, reject) => {
    child.once('exit', (code) => reject(new Error(`kelvora-services exited (${code})`)));
    child.stdout.on('data', (data) => String(data).split('\n').includes('ready') && resolve());
  });
  return child;
}

let services;
try {
  execFileSync(
    'npx',
    ['vite', 'build', '--mode', 'test', '--outDir', outDir, '--emptyOutDir', '--logLevel', 'error'],
    {
      stdio: 'inherit',
      env: {
        ...process.env,
        API_URL: `https://127.0.0.1:${ports.api}/v1`,
        OMR_API_URL: `https://127.0.0.1:${ports.omr}/v1`,
        OMR_SOCKET_URL: `https://127.0.0.1:${ports.omr}`,
        PUBLIC_SITE_URL: `https://127.0.0.1:${ports.site}`,
      },
    },
  );
  const server = createServer((request, response) => {
    const path = normalize(new URL(request.url, 'http://localhost').pathname);
    let file = path === '/' ? join(outDir, 'index.html') : join(outDir, path);
    try {
      readFileSync(file);
    } catch {
      file = join(outDir, 'index.html');
    }
    response.writeHead(200, { 'content-type': types[extname(file)] ?? 'application/octet-stream' });
    response.end(readFileSync(file));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const origin = `http://localhost:${server.address().port}`;
  services = await startServices(origin);
  const spki = createHash('sha256')
    .update(
      new X509Certificate(readFileSync(join(dataDir, 'tls', 'cert.pem'))).publicKey.export({
        type: 'spki',
        format: 'der',
      }),
    )
    .digest('base64');
  const admin = JSON.parse(readFileSync(join(dataDir, 'seed-accounts.json'), 'utf8'))[0];

  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: [
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      `--ignore-certificate-errors-spki-list=${spki}`,
    ],
  });
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  await context.addInitScript(() =>
    localStorage.setItem(
      'kelvora.appearance.v1',
      JSON.stringify({ v: 1, layout: 'demo1', container: 'auto', tourSeen: true, options: {} }),
    ),
  );
  const page = await context.newPage();
  await page.goto(`${origin}/#/auth/login`);
  await page.getByLabel('Email').fill(admin.email);
  await page.getByLabel('Şifre', { exact: true }).fill(admin.password);
  await page.getByRole('button', { name: 'İleri' }).click();
  await page.waitForFunction(() => location.hash === '#/dashboard');

  const report = (name, times, note = '') => {
    times.sort((x, y) => x - y);
    const pick = (q) => times[Math.min(times.length - 1, Math.floor(q * times.length))];
    console.log(
      `  ${name.padEnd(34)} median ${pick(0.5).toFixed(0)} ms, p90 ${pick(0.9).toFixed(0)} ms (${times.length} runs)${note}`,
    );
  };
  /** Milliseconds until `selector` matches in the page, measured inside the page. */
  const shown = (selector) =>
    page.evaluate(
      (wanted) =>
        new Promise((resolve) => {
          const start = performance.now();
          const check = () =>
            document.querySelector(wanted)
              ? resolve(performance.now() - start)
              : requestAnimationFrame(check);
          check();
        }),
      selector,
    );
  const fresh = async () => {
    // A fresh load each run, so that nothing comes from the query cache.
    await page.goto(`${origin}/#/dashboard`);
    await page.reload();
    await page.waitForFunction(() => document.querySelector('[data-testid="page-header"] h1'));
  };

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
      await fresh();
      const started = Date.now();
      await page.evaluate((target) => (window.location.hash = target), hash);
      await shown('main tbody tr td:not([colspan])');
      if (run >= 1) figures.get(name).push(Date.now() - started);
    }

    // Attendance: a branch with about forty students, a weekday further back each run (never written yet).
    await fresh();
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
    await shown('table[aria-label="Yoklama listesi"] tbody tr input[type="checkbox"]');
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
  for (const [name, times] of figures) report(name, times);
  report('roll call, Filtrele to rows', filtered, `, ${students} students of ${branchName}`);
  report('roll call, confirm to saved', saved, ', 3 absent with notices');
  await browser.close();
  server.close();
} finally {
  services?.kill('SIGTERM');
  rmSync(outDir, { recursive: true, force: true });
  rmSync(dataDir, { recursive: true, force: true });
}
