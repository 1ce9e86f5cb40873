/* global console, process, URL, document, window, performance, requestAnimationFrame, localStorage, location */
// The page frame's costs: the shell chunk against a module page chunk, and the time to switch
// between two pages whose code is already loaded, signed in against the local services.
import { execFileSync, spawn } from 'node:child_process';
import { createHash, X509Certificate } from 'node:crypto';
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { extname, join, normalize } from 'node:path';
import { gzipSync } from 'node:zlib';
import { chromium } from 'playwright-core';

const switches = Number(process.argv[2] ?? 40);
const build = process.env.KELVORA_BUILD ?? new URL('../../build', import.meta.url).pathname;
const binary = join(build, 'services', 'kelvora-services');
const ports = { api: 48443, omr: 48444, site: 48445 };
const outDir = mkdtempSync(join(tmpdir(), 'kelvora-bench-frame-'));
const dataDir = mkdtempSync(join(tmpdir(), 'kelvora-bench-frame-data-'));
const types = {
  '.html': 'text/html',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.svg': 'image/svg+xml',
  '.woff2': 'font/woff2',
};
const kib = (n) => `${(n / 1024).toFixed(1)} KiB`;

function chunk(prefix) {
  const file = readdirSync(join(outDir, 'assets')).find(
    (name) => name.startsWith(prefix) && name.endsWith('.js'),
  );
  const bytes = readFileSync(join(outDir, 'assets', file));
  return { file, raw: bytes.length, gzip: gzipSync(bytes, { level: 9 }).length };
}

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
  const shell = chunk('index-');
  for (const [name, info] of [
    ['shell', shell],
    ['dashboard page', chunk('dashboard-page-')],
    ['placeholder page', chunk('placeholder-page-')],
    ['layout (Klasik)', chunk('classic-layout-')],
  ]) {
    console.log(
      `  ${name.padEnd(18)} ${info.file.padEnd(40)} ${kib(info.raw).padStart(10)} raw ${kib(info.gzip).padStart(10)} gzip`,
    );
  }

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

  const pages = [
    ['#/finance/banks', 'Bankalar'],
    ['#/dashboard', 'Anasayfa'],
  ];
  const times = [];
  for (let run = 0; run < switches + 2; run += 1) {
    const [hash, title] = pages[run % 2];
    const ms = await page.evaluate(
      ([target, heading]) =>
        new Promise((resolve) => {
          const start = performance.now();
          window.location.hash = target;
          const check = () => {
            const h1 = document.querySelector('[data-testid="page-header"] h1');
            if (h1 && h1.textContent === heading) resolve(performance.now() - start);
            else requestAnimationFrame(check);
          };
          check();
        }),
      [hash, title],
    );
    if (run >= 2) times.push(ms); // the first two load each page's code
  }
  await browser.close();
  server.close();
  times.sort((a, b) => a - b);
  const pick = (q) => times[Math.min(times.length - 1, Math.floor(q * times.length))];
  console.log(
    `switch between two loaded pages (${times.length} switches, Klasik layout): median ${pick(0.5).toFixed(1)} ms, p90 ${pick(0.9).toFixed(1)} ms, max ${times[times.length - 1].toFixed(1)} ms`,
  );
} finally {
  services?.kill('SIGTERM');
  rmSync(outDir, { recursive: true, force: true });
  rmSync(dataDir, { recursive: true, force: true });
}
