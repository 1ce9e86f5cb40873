/* global console, process, MutationObserver, document, window, performance */
// Measures what the start page costs: the bytes it loads before the application can run and
// how long headless chromium takes from navigation to the application's first render.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { launchChromium, quantile, withBuiltPanel } from './support.mjs';

const runs = Number(process.argv[2] ?? 15);

// Without the services: what is measured ends at the application's first render.
await withBuiltPanel({ name: 'boot', host: '127.0.0.1' }, async ({ outDir, origin }) => {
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

  const browser = await launchChromium(['--disable-component-update', '--disable-sync']);
  const times = [];
  try {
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
  } finally {
    await browser.close();
  }
  times.sort((a, b) => a - b);
  console.log(
    `navigation to first render (${runs} cold contexts): median ${quantile(times, 0.5).toFixed(0)} ms, p90 ${quantile(times, 0.9).toFixed(0)} ms, min ${times[0].toFixed(0)} ms`,
  );
});
