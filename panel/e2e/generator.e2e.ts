// Timetable generation in the real Web Worker of headless chromium, under the
// desktop host's content security policy: a small page built from the
// generator's client starts it, takes progress while its own timers keep
// running, stops it and reads the result.
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { mkdir, mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import type { Browser, Page } from 'playwright-core';
import { build } from 'vite';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { GenerateInput, GenerateProgress, GenerateResult } from '../shell/engine/generator';
import { testDocument } from '../shell/engine/generator/test-document';
import { launchBrowser } from './support/browser';
import {
  HOST_CONTENT_SECURITY_POLICY,
  PANEL_DIR,
  startWebServer,
  type WebServer,
} from './support/web-server';

type PageRun = { result: GenerateResult; progress: GenerateProgress[]; heartbeats: number };

const generatorDir = fileURLToPath(new URL('../shell/engine/generator', import.meta.url));
const tool =
  process.env.KELVORA_TIMETABLE_TOOL ??
  join(process.env.KELVORA_BUILD ?? join(PANEL_DIR, '../build'), 'engine/kelvora-timetable');

const harness = `
import { startGeneration } from '@generator/index.ts';
window.generate = (input, stopInImprove) =>
  new Promise((resolve, reject) => {
    const progress = [];
    let heartbeats = 0;
    const timer = setInterval(() => (heartbeats += 1), 10);
    const handle = startGeneration(input, {
      onProgress: (p) => {
        progress.push(p);
        if (stopInImprove && p.phase === 'improve') handle.stop();
      },
    });
    handle.result.then(
      (result) => { clearInterval(timer); resolve({ result, progress, heartbeats }); },
      (error) => { clearInterval(timer); reject(error); },
    );
  });
`;

let workDir: string;
let server: WebServer;
let browser: Browser;
let page: Page;

beforeAll(async () => {
  workDir = await mkdtemp(join(tmpdir(), 'kelvora-generator-'));
  const source = join(workDir, 'source');
  const out = join(workDir, 'out');
  await mkdir(source);
  await writeFile(
    join(source, 'index.html'),
    '<!doctype html><meta charset="utf-8"><script type="module" src="./main.js"></script>',
  );
  await writeFile(join(source, 'main.js'), harness);
  await build({
    configFile: false,
    root: source,
    logLevel: 'error',
    resolve: { alias: { '@generator': generatorDir } },
    build: { outDir: out, emptyOutDir: true, assetsInlineLimit: 0 },
    worker: { format: 'es' },
  });
  server = await startWebServer({ root: out, port: 0, contentSecurityPolicy: HOST_CONTENT_SECURITY_POLICY });
  browser = await launchBrowser();
  page = await browser.newPage();
  const errors: string[] = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(server.origin);
  await page.waitForFunction(() => 'generate' in window);
  expect(errors).toEqual([]);
});

afterAll(async () => {
  await browser?.close();
  await server?.close();
  if (workDir) await rm(workDir, { recursive: true, force: true });
});

function runInPage(input: GenerateInput, stopInImprove = false): Promise<PageRun> {
  return page.evaluate(
    ([given, stop]) =>
      (window as unknown as { generate: (i: unknown, s: boolean) => Promise<PageRun> }).generate(given, stop),
    [input, stopInImprove] as const,
  );
}

describe('generation in the browser worker', () => {
  it('reports progress while the page keeps running and returns the timetable', async () => {
    const run = await runInPage({ ...testDocument(), options: { seed: 3, maxImproveSteps: 200_000 } });
    expect(run.result.stats.complete).toBe(true);
    expect(run.result.stats.improveSteps).toBeGreaterThan(0);
    expect(Object.keys(run.result.grids)).toHaveLength(4);
    expect(run.progress.length).toBeGreaterThan(3);
    expect(run.progress.at(-1)?.done).toBe(true);
    // The page's own timer kept firing while the worker searched.
    expect(run.heartbeats).toBeGreaterThan(3);
  });

  it('stops on request keeping every placed hour', async () => {
    const run = await runInPage(
      { ...testDocument(), options: { seed: 3, maxImproveSteps: 1_000_000 } },
      true,
    );
    expect(run.result.stats.cancelled).toBe(true);
    expect(run.result.stats.placedHours).toBe(run.result.stats.totalHours);
    expect(run.result.stats.improveSteps).toBeLessThan(1_000_000);
  });

  it('refuses an unknown branch with the engine message', async () => {
    await expect(runInPage({ ...testDocument(), options: { sections: ['c9-9'] } })).rejects.toThrow(
      'Şube bulunamadı: c9-9',
    );
  });

  it.skipIf(!existsSync(tool))('gives the native result for the same seed', async () => {
    const { document, directory } = testDocument();
    await writeFile(join(workDir, 'document.json'), JSON.stringify(document));
    await writeFile(join(workDir, 'directory.json'), JSON.stringify(directory));
    const native = JSON.parse(
      execFileSync(
        tool,
        [
          'generate',
          join(workDir, 'document.json'),
          '--directory',
          join(workDir, 'directory.json'),
          '--seed',
          '77',
          '--max-improve-steps',
          '40000',
        ],
        { encoding: 'utf8' },
      ),
    );
    const run = await runInPage({ document, directory, options: { seed: 77, maxImproveSteps: 40000 } });
    expect(run.result).toEqual(native);
  });
});
