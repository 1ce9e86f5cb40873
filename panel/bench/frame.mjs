/* global console, process, document, window, performance, requestAnimationFrame */
// The page frame's costs: the shell chunk against a module page chunk, and the time to switch
// between two pages whose code is already loaded, signed in against the local services.
import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { quantile, withPanelBench } from './support.mjs';

const switches = Number(process.argv[2] ?? 40);
const kib = (n) => `${(n / 1024).toFixed(1)} KiB`;

await withPanelBench({ name: 'frame' }, async (bench) => {
  const { outDir, context } = bench;
  const chunk = (prefix) => {
    const file = readdirSync(join(outDir, 'assets')).find(
      (name) => name.startsWith(prefix) && name.endsWith('.js'),
    );
    const bytes = readFileSync(join(outDir, 'assets', file));
    return { file, raw: bytes.length, gzip: gzipSync(bytes, { level: 9 }).length };
  };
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

  const page = await context.newPage();
  await bench.signIn(page);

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
  times.sort((a, b) => a - b);
  const pick = (q) => quantile(times, q);
  console.log(
    `switch between two loaded pages (${times.length} switches, Klasik layout): median ${pick(0.5).toFixed(1)} ms, p90 ${pick(0.9).toFixed(1)} ms, max ${times[times.length - 1].toFixed(1)} ms`,
  );
});
