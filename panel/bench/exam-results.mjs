/* global console, process, URL, document, window, localStorage, location, FormData, Blob, Response, Buffer, setTimeout */
// The results page of an exam of 2,000 sheets read from a DAT file, in headless chromium: time from
// opening the page to its first ranked rows (every sheet fetched, scored and sorted in the panel),
// and from "Excel İndir" to the saved workbook.
import { execFileSync, spawn } from 'node:child_process';
import { createHash, X509Certificate } from 'node:crypto';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:http';
import { request as httpsRequest } from 'node:https';
import { tmpdir } from 'node:os';
import { extname, join, normalize } from 'node:path';
import { chromium } from 'playwright-core';

const runs = Number(process.argv[2] ?? 10);
const students = Number(process.argv[3] ?? 2000);
const build = process.env.KELVORA_BUILD ?? new URL('../../build', import.meta.url).pathname;
const binary = join(build, 'services', 'kelvora-services');
const ports = { api: 48463, omr: 48464, site: 48465 };
const outDir = mkdtempSync(join(tmpdir(), 'kelvora-bench-exam-results-'));
const dataDir = mkdtempSync(join(tmpdir(), 'kelvora-bench-exam-results-data-'));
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
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, acceptDownloads: true });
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

  // The exam: four lessons of 20 questions, booklets A and B, started and read through the OMR API.
  const omr = `https://127.0.0.1:${ports.omr}/v1`;
  const ca = readFileSync(join(dataDir, 'tls', 'ca.pem'), 'utf8');
  const call = (base, method, path, body, token) =>
    new Promise((resolve, reject) => {
      const url = new URL(base + path);
      const request = httpsRequest(
        url,
        {
          method,
          ca,
          headers: { ...(token ? { authorization: `Bearer ${token}` } : {}), ...(body?.headers ?? {}) },
        },
        (response) => {
          const chunks = [];
          response.on('data', (c) => chunks.push(c));
          response.on('end', () => resolve(JSON.parse(Buffer.concat(chunks).toString('utf8') || 'null')));
        },
      );
      request.on('error', reject);
      request.end(body?.data);
    });
  const json = (value) => ({ data: JSON.stringify(value), headers: { 'content-type': 'application/json' } });
  const login = await call(
    `https://127.0.0.1:${ports.api}/v1`,
    'POST',
    '/auth/login',
    json({ email: admin.email, password: admin.password }),
  );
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
  const started = await call(
    omr,
    'POST',
    '/omr/form/exam/dat-fmt/reading',
    {
      data: Buffer.from(await multipart.arrayBuffer()),
      headers: { 'content-type': multipart.headers.get('content-type') },
    },
    token,
  );
  const examId = started.exam_id;
  for (;;) {
    const list = await call(
      omr,
      'GET',
      `/omr/exams/list?company_id=${company}&page=1&limit=10`,
      undefined,
      token,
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
    await page.goto(`${origin}/#/dashboard`);
    await page.reload();
    await page.waitForFunction(() => document.querySelector('[data-testid="page-header"] h1'));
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
  const report = (name, times) => {
    times.sort((x, y) => x - y);
    const pick = (q) => times[Math.min(times.length - 1, Math.floor(q * times.length))];
    console.log(
      `  ${name.padEnd(22)} median ${pick(0.5).toFixed(0)} ms, p90 ${pick(0.9).toFixed(0)} ms (${times.length} runs)`,
    );
  };
  console.log(`exam-results: results page of an exam of ${students} sheets`);
  report('first ranked rows', firstRender);
  report('Excel export', exports);
  await browser.close();
  server.close();
} finally {
  services?.kill('SIGTERM');
  rmSync(outDir, { recursive: true, force: true });
  rmSync(dataDir, { recursive: true, force: true });
}
