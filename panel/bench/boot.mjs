/* global console, process, URL, MutationObserver, document, window, performance */
// Measures what the start page costs: the bytes it loads before the application can run and
// how long headless chromium takes from navigation to the application's first render.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { extname, join, normalize } from 'node:path';
import { gzipSync } from 'node:zlib';
import { chromium } from 'playwright-core';

const runs = Number(process.argv[2] ?? 15);
const outDir = mkdtempSync(join(tmpdir(), 'kelvora-bench-boot-'));
const types = {
  '.html': 'text/html',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.svg': 'image/svg+xml',
  '.woff2': 'font/woff2',
  '.ico': 'image/x-icon',
};

try {
  execFileSync(
    'npx',
    ['vite', 'build', '--mode', 'test', '--outDir', outDir, '--emptyOutDir', '--logLevel', 'error'],
    { stdio: 'inherit' },
  );

  const html = readFileSync(join(outDir, 'index.html'), 'utf8');
  const initial = [
    ...html.matchAll(/(?:src|href)="(\/(?:assets\/[^"]+\.(?:js|css)|boot\.js|splash\.css))"/g),
  ].map((m) => m[1]);
  let raw = 0;
  let gzip = 0;
  for (const path of initial) {
    const bytes = readFileSync(join(outDir, path));
    raw += bytes.length;
    gzip += gzipSync(bytes, { level: 9 }).length;
    console.log(
      `  ${path.padEnd(44)} ${(bytes.length / 1024).toFixed(1).padStart(8)} KiB raw ${(gzipSync(bytes, { level: 9 }).length / 1024).toFixed(1).padStart(8)} KiB gzip`,
    );
  }
  console.log(
    `initial JS+CSS: ${(raw / 1024).toFixed(1)} KiB raw, ${(gzip / 1024).toFixed(1)} KiB gzip (${initial.length} files)`,
  );
  const lazy = initial.filter((path) => /desktop|preview|print|sanitize/.test(path));
  console.log(
    `desktop adapter, preview dialog or print kit in the initial files: ${lazy.length ? lazy.join(', ') : 'none'}`,
  );

  const server = createServer((request, response) => {
    const path = normalize(new URL(request.url, 'http://localhost').pathname);
    let file = join(outDir, path);
    try {
      readFileSync(file);
    } catch {
      file = join(outDir, 'index.html');
    }
    if (path === '/') file = join(outDir, 'index.html');
    response.writeHead(200, { 'content-type': types[extname(file)] ?? 'application/octet-stream' });
    response.end(readFileSync(file));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const origin = `http://127.0.0.1:${server.address().port}`;

  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: [
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  });
  const times = [];
  for (let run = 0; run < runs + 1; run += 1) {
    const context = await browser.newContext();
    // The moment the static start screen is replaced by what the application renders.
    await context.addInitScript(() => {
      new MutationObserver((_, observer) => {
        const root = document.getElementById('root');
        if (root && root.childElementCount > 0 && !document.getElementById('app-splash')) {
          window.__firstRender = performance.now();
          observer.disconnect();
        }
      }).observe(document, { childList: true, subtree: true });
    });
    const page = await context.newPage();
    await page.goto(`${origin}/`);
    await page.waitForFunction(() => window.__firstRender !== undefined);
    const ms = await page.evaluate(() => window.__firstRender);
    if (run > 0) times.push(ms); // the first run warms the disk cache
    await context.close();
  }
  await browser.close();
  server.close();
  times.sort((a, b) => a - b);
  const pick = (q) => times[Math.min(times.length - 1, Math.floor(q * times.length))];
  console.log(
    `navigation to first render (${runs} cold contexts): median ${pick(0.5).toFixed(0)} ms, p90 ${pick(0.9).toFixed(0)} ms, min ${times[0].toFixed(0)} ms`,
  );
} finally {
  rmSync(outDir, { recursive: true, force: true });
}
