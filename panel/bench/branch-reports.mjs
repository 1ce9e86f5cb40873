/* global console, process, document, setTimeout */
// Every sheet report of a branch of 40 students in one PDF, in headless chromium: the time from
// "Şubenin Tüm Raporları (PDF)" to the saved file, the JavaScript heap's peak and the renderer
// processes' peak resident memory while it is made.
import { execFileSync } from 'node:child_process';
import { readFileSync, readdirSync } from 'node:fs';
import { Agent } from 'node:https';
import { join } from 'node:path';
import axios from 'axios';
import { KEY_A, answers, readDatExam } from '../../services/tests/tools/dat-exam.mjs';
import { quantile, withPanelBench } from './support.mjs';

const runs = Number(process.argv[2] ?? 3);
const size = Number(process.argv[3] ?? 40);
const marker = `--kelvora-bench=${process.pid}`;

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

const options = {
  name: 'branch-reports',
  // A larger school, so that one branch has 40 students.
  seedStudents: 1200,
  // Unknown to chromium; it lets the memory sampling find this browser's processes.
  chromiumArgs: [marker],
  contextOptions: { acceptDownloads: true },
};
await withPanelBench(options, async (bench) => {
  const { origin, context, admin, ca, outDir } = bench;
  const httpsAgent = new Agent({ ca });
  const api = axios.create({
    baseURL: bench.api,
    httpsAgent,
    validateStatus: () => true,
  });
  const omr = axios.create({
    baseURL: bench.omr,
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

  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable');
  await bench.signIn(page);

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
    let file;
    let took;
    try {
      await button.click();
      file = await download;
      took = Date.now() - start;
    } finally {
      // Stopped before anything closes the browser under it, also when the export fails.
      sampling = false;
      await sampler;
    }
    const saved = join(outDir, `run-${run}.pdf`);
    await file.saveAs(saved);
    pages = Number(/Pages:\s+(\d+)/.exec(execFileSync('pdfinfo', [saved], { encoding: 'utf8' }))?.[1] ?? 0);
    // The first run also loads the page's code, the PDF writer and the renderer.
    if (run >= 1) times.push(took);
  }
  times.sort((x, y) => x - y);
  const pick = (q) => quantile(times, q);
  console.log(`branch-reports: one PDF of ${size} sheet reports (${pages} pages)`);
  console.log(
    `  export time            median ${pick(0.5)} ms, max ${times[times.length - 1]} ms (${times.length} runs)`,
  );
  console.log(`  JS heap peak           ${(heapPeak / 1048576).toFixed(1)} MiB`);
  console.log(`  renderer RSS peak      ${(rssPeak / 1024).toFixed(1)} MiB`);
});
