/* global console, process, URL, document, window, performance, requestAnimationFrame, localStorage, location */
// The definite-registration list over about 5,000 seeded students in headless chromium: time from
// opening the list to its first rows, and from asking for the next page to its rows.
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
const ports = { api: 48453, omr: 48454, site: 48455 };
const outDir = mkdtempSync(join(tmpdir(), 'kelvora-bench-applications-'));
const dataDir = mkdtempSync(join(tmpdir(), 'kelvora-bench-applications-data-'));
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
      '5610',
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
    await page.goto(`${origin}/#/dashboard`);
    await page.reload();
    await page.waitForFunction(() => document.querySelector('[data-testid="page-header"] h1'));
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
  const report = (name, times) => {
    times.sort((x, y) => x - y);
    const pick = (q) => times[Math.min(times.length - 1, Math.floor(q * times.length))];
    console.log(
      `  ${name.padEnd(22)} median ${pick(0.5).toFixed(0)} ms, p90 ${pick(0.9).toFixed(0)} ms (${times.length} runs)`,
    );
  };
  console.log('applications-browser: definite registrations list, about 5,000 students');
  report('first rows', firstRows);
  report('next page', nextPage);
  await browser.close();
  server.close();
} finally {
  services?.kill('SIGTERM');
  rmSync(outDir, { recursive: true, force: true });
  rmSync(dataDir, { recursive: true, force: true });
}
