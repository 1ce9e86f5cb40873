/* global console, process, Buffer, URL, document, window, performance, requestAnimationFrame, localStorage, location */
// The administration pages in headless chromium: the permission editor's first render with every id (the
// administrator role opened for editing), and the users list of an institution with 500 users.
import { execFileSync, spawn } from 'node:child_process';
import { createHash, X509Certificate } from 'node:crypto';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:http';
import { request } from 'node:https';
import { tmpdir } from 'node:os';
import { extname, join, normalize } from 'node:path';
import { chromium } from 'playwright-core';

const runs = Number(process.argv[2] ?? 20);
const build = process.env.KELVORA_BUILD ?? new URL('../../build', import.meta.url).pathname;
const binary = join(build, 'services', 'kelvora-services');
const ports = { api: 48463, omr: 48464, site: 48465 };
const outDir = mkdtempSync(join(tmpdir(), 'kelvora-bench-administration-'));
const dataDir = mkdtempSync(join(tmpdir(), 'kelvora-bench-administration-data-'));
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
      '30',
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

  const ca = readFileSync(join(dataDir, 'tls', 'ca.pem'));
  const call = (method, path, body, token) =>
    new Promise((resolve, reject) => {
      const payload = body === undefined ? undefined : JSON.stringify(body);
      const req = request(
        `https://127.0.0.1:${ports.api}/v1${path}`,
        {
          method,
          ca,
          headers: {
            ...(payload ? { 'content-type': 'application/json' } : {}),
            ...(token ? { authorization: `Bearer ${token}` } : {}),
          },
        },
        (res) => {
          const chunks = [];
          res.on('data', (chunk) => chunks.push(chunk));
          res.on('end', () => resolve(JSON.parse(Buffer.concat(chunks).toString('utf8') || 'null')));
        },
      );
      req.on('error', reject);
      req.end(payload);
    });
  const signedIn = await call('POST', '/auth/login', { email: admin.email, password: admin.password });
  const token = signedIn.tokens.access.token;
  const company = signedIn.user.company_id;
  const roles = await call('GET', `/roles/list?company_id=${company}`, undefined, token);
  const existing = (await call('GET', `/users/list?company_id=${company}`, undefined, token)).totalResults;
  for (let start = existing; start < 500; start += 8) {
    await Promise.all(
      Array.from({ length: Math.min(8, 500 - start) }, (_, i) =>
        call(
          'POST',
          `/users/create?company_id=${company}`,
          {
            name: `Kullanıcı${start + i}`,
            surname: 'Deneme',
            email: `kullanici${start + i}@ornek.com.tr`,
            role_id: roles[(start + i) % roles.length].id,
            branches: [company],
          },
          token,
        ),
      ),
    );
  }

  const editor = [];
  const users = [];
  const whenShown = (selector, count) =>
    page.evaluate(
      ([css, least]) =>
        new Promise((resolve) => {
          const start = performance.now();
          const check = () => {
            if (document.querySelectorAll(css).length >= least) resolve(performance.now() - start);
            else requestAnimationFrame(check);
          };
          check();
        }),
      [selector, count],
    );
  const ids = (await call('GET', '/roles/all-keys-list', undefined, token)).length;
  for (let run = 0; run < runs + 1; run += 1) {
    await page.goto(`${origin}/#/dashboard`);
    await page.reload();
    await page.waitForFunction(() => document.querySelector('[data-testid="page-header"] h1'));
    let started = Date.now();
    await page.evaluate(() => (window.location.hash = '#/users'));
    await whenShown('tbody tr td', 1);
    const listed = Date.now() - started;

    await page.evaluate(() => (window.location.hash = '#/users/permissions'));
    const row = page.getByRole('row').filter({ hasText: 'Yönetici' });
    await row.getByRole('button', { name: 'Güncelle' }).waitFor();
    started = Date.now();
    await row.getByRole('button', { name: 'Güncelle' }).click();
    await whenShown('[data-testid="permission-editor"] td input[type="checkbox"]', ids);
    const drawn = Date.now() - started;
    if (run >= 1) {
      users.push(listed);
      editor.push(drawn);
    }
  }
  const direct = [];
  for (let run = 0; run < runs; run += 1) {
    const started = Date.now();
    await call('GET', `/users/list?company_id=${company}&limit=500`, undefined, token);
    direct.push(Date.now() - started);
  }
  const report = (name, times) => {
    times.sort((x, y) => x - y);
    const pick = (q) => times[Math.min(times.length - 1, Math.floor(q * times.length))];
    console.log(
      `  ${name.padEnd(34)} median ${pick(0.5).toFixed(0)} ms, p90 ${pick(0.9).toFixed(0)} ms (${times.length} runs)`,
    );
  };
  console.log(`administration: permission editor with every id (${ids}), users list with 500 users`);
  report('permission editor first render', editor);
  report('users page first rows', users);
  report('/users/list, all 500 in one page', direct);
  await browser.close();
  server.close();
} finally {
  services?.kill('SIGTERM');
  rmSync(outDir, { recursive: true, force: true });
  rmSync(dataDir, { recursive: true, force: true });
}
