/* global console, process, URL, document, location, localStorage, setTimeout */
// Every sheet report of a branch of 40 students in one PDF, in headless chromium: the time from
// "Şubenin Tüm Raporları (PDF)" to the saved file, the JavaScript heap's peak and the renderer
// processes' peak resident memory while it is made.
import { execFileSync, spawn } from 'node:child_process';
import { createHash, X509Certificate } from 'node:crypto';
import { mkdtempSync, readFileSync, readdirSync, rmSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { Agent } from 'node:https';
import { tmpdir } from 'node:os';
import { extname, join, normalize } from 'node:path';
import axios from 'axios';
import { chromium } from 'playwright-core';
import { KEY_A, answers, readDatExam } from '../../services/tests/tools/dat-exam.mjs';

const runs = Number(process.argv[2] ?? 3);
const size = Number(process.argv[3] ?? 40);
const build = process.env.KELVORA_BUILD ?? new URL('../../build', import.meta.url).pathname;
const binary = join(build, 'services', 'kelvora-services');
const ports = { api: 48473, omr: 48474, site: 48475 };
const marker = `--kelvora-bench=${process.pid}`;
const outDir = mkdtempSync(join(tmpdir(), 'kelvora-bench-branch-reports-'));
const dataDir = mkdtempSync(join(tmpdir(), 'kelvora-bench-branch-reports-data-'));
const types = {
  '.html': 'text/html',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.svg': 'image/svg+xml',
  '.woff2': 'font/woff2',
};

async function startServices(origin) {
  const argv = [
    '--reset',
    // A larger school, so that one branch has 40 students.
    '--seed-students',
    1200,
    '--data',
    dataDir,
    '--api-port',
    ports.api,
    '--omr-port',
    ports.omr,
    '--site-port',
    ports.site,
    '--cors-origin',
    origin,
  ];
  const child = spawn(binary, argv.map(String), { stdio: ['ignore', 'pipe', 'ignore'] });
  await new Promise((resolve, reject) => {
    child.once('exit', (code) => reject(new Error(`kelvora-services exited (${code})`)));
    child.stdout.on('data', (data) => String(data).split('\n').includes('ready') && resolve());
  });
  return child;
}

/** Resident memory (KiB) of every renderer process of the browser whose command line carries `marker`. */
function rendererRss(marker) {
  const processes = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const status = readFileSync(`/proc/${entry}/status`, 'utf8');
      processes.push({
        pid: Number(entry),
        parent: Number(/PPid:\s+(\d+)/.exec(status)?.[1] ?? 0),
        rss: Number(/VmRSS:\s+(\d+)/.exec(status)?.[1] ?? 0),
        cmdline: readFileSync(`/proc/${entry}/cmdline`, 'utf8'),
      });
    } catch {
      // The process ended meanwhile.
    }
  }
  const byPid = new Map(processes.map((p) => [p.pid, p]));
  const main = processes.find((p) => p.cmdline.includes(marker) && !p.cmdline.includes('--type='));
  if (!main) return 0;
  const under = (p) => {
    for (let q = p, depth = 0; q && depth < 8; q = byPid.get(q.parent), depth++)
      if (q.pid === main.pid) return true;
    return false;
  };
  return processes
    .filter((p) => p.cmdline.includes('--type=renderer') && under(p))
    .reduce((sum, p) => sum + p.rss, 0);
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
      if (!statSync(file).isFile()) file = join(outDir, 'index.html');
    } catch {
      file = join(outDir, 'index.html');
    }
    response.writeHead(200, { 'content-type': types[extname(file)] ?? 'application/octet-stream' });
    response.end(readFileSync(file));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const origin = `http://localhost:${server.address().port}`;
  services = await startServices(origin);
  const ca = readFileSync(join(dataDir, 'tls', 'ca.pem'), 'utf8');
  const spki = createHash('sha256')
    .update(
      new X509Certificate(readFileSync(join(dataDir, 'tls', 'cert.pem'))).publicKey.export({
        type: 'spki',
        format: 'der',
      }),
    )
    .digest('base64');
  const admin = JSON.parse(readFileSync(join(dataDir, 'seed-accounts.json'), 'utf8'))[0];
  const httpsAgent = new Agent({ ca });
  const api = axios.create({
    baseURL: `https://127.0.0.1:${ports.api}/v1`,
    httpsAgent,
    validateStatus: () => true,
  });
  const omr = axios.create({
    baseURL: `https://127.0.0.1:${ports.omr}/v1`,
    httpsAgent,
    validateStatus: () => true,
  });
  const login = (await api.post('/auth/login', { email: admin.email, password: admin.password })).data;
  const auth = { headers: { authorization: `Bearer ${login.tokens.access.token}` } };
  const company = login.user.company_id;

  // The branch with the most definite students that carry an identity number; its first 40 sit the exam.
  const all = [];
  for (let page = 1; ; page += 1) {
    const answer = await api.get('/registration/certain/list', {
      ...auth,
      params: { id: company, page, limit: 1000 },
    });
    all.push(...answer.data.results);
    if (page >= answer.data.totalPages || answer.data.results.length === 0) break;
  }
  const byBranch = new Map();
  for (const s of all.filter((s) => s.identity?.length === 11))
    byBranch.set(s.class_branch, [...(byBranch.get(s.class_branch) ?? []), s]);
  const branch = [...byBranch.values()].sort((a, b) => b.length - a.length)[0].slice(0, size);
  if (branch.length < size) throw new Error(`only ${branch.length} students in one branch`);
  await readDatExam({
    omr,
    auth,
    company,
    name: 'Şube Denemesi',
    keyB: false,
    sheets: branch.map((s, i) => ({
      name: s.name_lastname,
      tc: s.identity,
      booklet: 'A',
      lessons: {
        türkçe: answers(KEY_A.türkçe, i % 11, (i * 3) % (11 - (i % 11))),
        matematik: answers(KEY_A.matematik, (i * 7) % 11, 0),
      },
    })),
  });
  const sheets = (
    await omr.get('/omr/exams/report', {
      ...auth,
      params: { company_id: company, registration_id: branch[0].id },
    })
  ).data;

  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: [
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      `--ignore-certificate-errors-spki-list=${spki}`,
      // Unknown to chromium; it lets the memory sampling find this browser's processes.
      marker,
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
  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable');
  await page.goto(`${origin}/#/auth/login`);
  await page.getByLabel('Email').fill(admin.email);
  await page.getByLabel('Şifre', { exact: true }).fill(admin.password);
  await page.getByRole('button', { name: 'İleri' }).click();
  await page.waitForFunction(() => location.hash === '#/dashboard');

  const times = [];
  let heapPeak = 0;
  let rssPeak = 0;
  let pages = 0;
  for (let run = 0; run < runs + 1; run += 1) {
    await page.goto(`${origin}/#/general-exam/optical/exam-detail/report/${sheets[0].id}`);
    await page.reload();
    const button = page.getByRole('button', { name: 'Şubenin Tüm Raporları (PDF)' });
    await page.waitForFunction(() => document.querySelector('[aria-label="Sıralama"]'));
    await button.waitFor();
    await page.waitForFunction(
      () =>
        ![...document.querySelectorAll('button')].find((b) => b.textContent === 'Şubenin Tüm Raporları (PDF)')
          ?.disabled,
    );
    let sampling = true;
    const sampler = (async () => {
      while (sampling) {
        const { metrics } = await cdp.send('Performance.getMetrics');
        heapPeak = Math.max(heapPeak, metrics.find((m) => m.name === 'JSHeapUsedSize')?.value ?? 0);
        rssPeak = Math.max(rssPeak, rendererRss(marker));
        await new Promise((r) => setTimeout(r, 50));
      }
    })();
    const download = page.waitForEvent('download', { timeout: 300_000 });
    const start = Date.now();
    await button.click();
    const file = await download;
    const took = Date.now() - start;
    sampling = false;
    await sampler;
    const saved = join(outDir, `run-${run}.pdf`);
    await file.saveAs(saved);
    pages = Number(/Pages:\s+(\d+)/.exec(execFileSync('pdfinfo', [saved], { encoding: 'utf8' }))?.[1] ?? 0);
    // The first run also loads the page's code, the PDF writer and the renderer.
    if (run >= 1) times.push(took);
  }
  times.sort((x, y) => x - y);
  const pick = (q) => times[Math.min(times.length - 1, Math.floor(q * times.length))];
  console.log(`branch-reports: one PDF of ${size} sheet reports (${pages} pages)`);
  console.log(
    `  export time            median ${pick(0.5)} ms, max ${times[times.length - 1]} ms (${times.length} runs)`,
  );
  console.log(`  JS heap peak           ${(heapPeak / 1048576).toFixed(1)} MiB`);
  console.log(`  renderer RSS peak      ${(rssPeak / 1024).toFixed(1)} MiB`);
  await browser.close();
  server.close();
} finally {
  services?.kill('SIGTERM');
  rmSync(outDir, { recursive: true, force: true });
  rmSync(dataDir, { recursive: true, force: true });
}
