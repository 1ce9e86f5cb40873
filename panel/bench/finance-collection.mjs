/* global console, process, URL, window, localStorage, location */
// A collection in headless chromium at the size of a large institution (the data set of the collections
// benchmark, KELVORA_BENCH_DATA: 5,000 students, 60,000 payments): from the click on "Oluştur" on the
// collection sheet to the saved payment, and on to its receipt printed from the payments list.
import { execFileSync, spawn } from 'node:child_process';
import { createHash, X509Certificate } from 'node:crypto';
import { cpSync, existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { extname, join, normalize } from 'node:path';
import { chromium } from 'playwright-core';

const runs = Number(process.argv[2] ?? 10);
const kept = process.env.KELVORA_BENCH_DATA;
if (!kept || !existsSync(join(kept, 'built'))) {
  console.error('finance-collection: build the data set first (scripts/bench finance-payments)');
  process.exit(1);
}
const build = process.env.KELVORA_BUILD ?? new URL('../../build', import.meta.url).pathname;
const binary = join(build, 'services', 'kelvora-services');
const ports = { api: 48463, omr: 48464, site: 48465 };
const outDir = mkdtempSync(join(tmpdir(), 'kelvora-bench-collection-'));
const dataDir = mkdtempSync(join(tmpdir(), 'kelvora-bench-collection-data-'));
// A copy, so that the runs' payments do not change the kept data set.
cpSync(kept, dataDir, { recursive: true });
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
      '--data',
      dataDir,
      '--api-port',
      `${ports.api}`,
      '--omr-port',
      `${ports.omr}`,
      '--site-port',
      `${ports.site}`,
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
  await context.addInitScript(() => {
    window.print = function print() {
      const top = window.top;
      top.__printed = (top.__printed ?? 0) + 1;
    };
  });
  const page = await context.newPage();
  await page.goto(`${origin}/#/auth/login`);
  await page.getByLabel('Email').fill(admin.email);
  await page.getByLabel('Şifre', { exact: true }).fill(admin.password);
  await page.getByRole('button', { name: 'İleri' }).click();
  await page.waitForFunction(() => location.hash === '#/dashboard');

  const saved = [];
  const receipt = [];
  for (let run = 0; run < runs + 1; run += 1) {
    const name = `Öğrenci ${4000 + run}`;
    await page.goto(`${origin}/#/finance/operations/create`);
    await page.reload();
    await page.getByRole('combobox').first().fill(name);
    await page.getByRole('option', { name: new RegExp(`^${name}\\b`) }).click();
    await page.getByText('Ödeme Planı Tablosu:').waitFor();
    await page.getByLabel('Ödeme Tutarını Farklı Gir :').check();
    await page.getByLabel(/^Ödenen Tutar:/).fill('100');
    await page.getByLabel(/^Ödeme Yöntemi:/).selectOption({ label: 'Nakit' });
    await page.getByLabel(/^Kasa/).selectOption({ index: 1 });
    await page.getByRole('textbox', { name: /^Not/ }).fill('Ölçüm tahsilatı');
    await page.evaluate(() => (window.__printed = 0));
    const started = Date.now();
    await page.getByRole('button', { name: 'Oluştur', exact: true }).click();
    await page.getByText('Ödeme başarıyla oluşturuldu.').first().waitFor();
    const stored = Date.now() - started;
    await page.evaluate(() => (window.location.hash = '#/finance/operations/lists'));
    const row = page.getByRole('row').filter({ hasText: name }).first();
    await row.getByRole('button', { name: 'İşlemler' }).click();
    await page.getByRole('menuitem', { name: 'Dekont Yazdır' }).click();
    await page.waitForFunction(() => window.__printed > 0);
    if (run >= 1) {
      // The first run also loads the pages' code.
      saved.push(stored);
      receipt.push(Date.now() - started);
    }
  }
  const report = (name, times) => {
    times.sort((x, y) => x - y);
    const pick = (q) => times[Math.min(times.length - 1, Math.floor(q * times.length))];
    console.log(
      `  ${name.padEnd(26)} median ${pick(0.5).toFixed(0)} ms, p90 ${pick(0.9).toFixed(0)} ms (${times.length} runs)`,
    );
  };
  console.log('finance-collection: a collection in the browser, 5,000 students and 60,000 payments');
  report('click to saved payment', saved);
  report('click to printed receipt', receipt);
  await browser.close();
  server.close();
} finally {
  services?.kill('SIGTERM');
  rmSync(outDir, { recursive: true, force: true });
  rmSync(dataDir, { recursive: true, force: true });
}
