/* global URL, WebAssembly, TextEncoder, TextDecoder, window, console */
// Timetable generation in the browser worker (headless chromium): the same
// instances as the native benchmark, asked from the engine itself. Reports the
// time to a complete timetable, the time to the end of every phase with the
// default limits, steps per second per phase as the page saw them, the final
// score and the longest gap between two progress reports.
import { readFile, mkdir, mkdtemp, rm, writeFile } from 'node:fs/promises';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { extname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { build } from 'vite';

const here = fileURLToPath(new URL('.', import.meta.url));
const generatorDir = join(here, '..');
const wasmPath = join(here, '../../../../generated/engine.wasm');

const instances = [
  { name: 'small', shape: { sections: 10, teachers: 20, rooms: 2, sharedPairs: 1, splitRows: 1 } },
  { name: 'medium', shape: { sections: 40, teachers: 70, rooms: 4, sharedPairs: 5, splitRows: 5 } },
  { name: 'large', shape: { sections: 120, teachers: 200, rooms: 8, sharedPairs: 15, splitRows: 15 } },
  {
    name: 'full-week',
    shape: { sections: 30, teachers: 62, rooms: 3, hoursPerSection: 40, sharedPairs: 3, splitRows: 3 },
  },
];

async function engineCall() {
  const imports = { wasi_snapshot_preview1: { fd_close: () => 8, fd_seek: () => 8, fd_write: () => 8 } };
  const { instance } = await WebAssembly.instantiate(await readFile(wasmPath), imports);
  const engine = instance.exports;
  engine._initialize?.();
  return (request) => {
    const bytes = new TextEncoder().encode(JSON.stringify(request));
    const pointer = engine.kelvora_alloc(bytes.length);
    new Uint8Array(engine.memory.buffer, pointer, bytes.length).set(bytes);
    const answer = engine.kelvora_call(pointer, bytes.length);
    engine.kelvora_free(pointer);
    const memory = new Uint8Array(engine.memory.buffer);
    let end = answer;
    while (memory[end] !== 0) end += 1;
    return JSON.parse(new TextDecoder().decode(memory.subarray(answer, end)));
  };
}

const harness = `
import { startGeneration } from '@generator/index.ts';
window.generate = (input) =>
  new Promise((resolve, reject) => {
    const reports = [];
    const start = performance.now();
    const handle = startGeneration(input, { onProgress: (p) => reports.push({ at: performance.now() - start, ...p }) });
    handle.result.then((result) => resolve({ total: performance.now() - start, reports, result }), reject);
  });
`;

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };

async function main() {
  const call = await engineCall();
  const work = await mkdtemp(join(tmpdir(), 'kelvora-generator-bench-'));
  const server = createServer(async (request, response) => {
    const path = join(
      work,
      'out',
      new URL(request.url ?? '/', 'http://x').pathname.replace(/^\/$/, '/index.html'),
    );
    try {
      const body = await readFile(path);
      response.writeHead(200, { 'content-type': types[extname(path)] ?? 'application/octet-stream' });
      response.end(body);
    } catch {
      response.writeHead(404);
      response.end();
    }
  });
  try {
    await mkdir(join(work, 'source'));
    await writeFile(
      join(work, 'source/index.html'),
      '<!doctype html><script type="module" src="./main.js"></script>',
    );
    await writeFile(join(work, 'source/main.js'), harness);
    await build({
      configFile: false,
      root: join(work, 'source'),
      logLevel: 'error',
      resolve: { alias: { '@generator': generatorDir } },
      build: { outDir: join(work, 'out'), emptyOutDir: true, assetsInlineLimit: 0 },
      worker: { format: 'es' },
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    const browser = await chromium.launch({
      executablePath: '/usr/bin/chromium',
      headless: true,
      args: ['--disable-gpu'],
    });
    const page = await browser.newPage();
    await page.goto(`http://127.0.0.1:${server.address().port}/`);
    await page.waitForFunction(() => 'generate' in window);
    for (const { name, shape } of instances) {
      const sample = call({ op: 'sampleTimetable', shape });
      const run = await page.evaluate((input) => window.generate(input), {
        document: sample.document,
        directory: sample.directory,
        options: {},
      });
      const { reports, result } = run;
      const complete = reports.find((r) => r.phase !== 'construct' && r.phase !== 'repair');
      const improveStart = complete;
      const improveEnd = [...reports].reverse().find((r) => r.phase === 'improve') ?? improveStart;
      let longestGap = 0;
      for (let i = 1; i < reports.length; i += 1)
        longestGap = Math.max(longestGap, reports[i].at - reports[i - 1].at);
      const improveMs = improveEnd && improveStart ? improveEnd.at - improveStart.at : 0;
      const improveSteps = improveEnd && improveStart ? improveEnd.steps - improveStart.steps : 0;
      console.log(
        `worker ${name}: hours=${result.stats.totalHours} complete=${result.stats.complete} to_complete_ms=${complete?.at.toFixed(1)} ` +
          `all_phases_ms=${run.total.toFixed(1)} score=${result.score.total} construct+repair_steps=${result.stats.constructSteps + result.stats.repairSteps} ` +
          `improve_steps_per_s=${improveMs > 0 ? Math.round((improveSteps / improveMs) * 1000) : 0} longest_progress_gap_ms=${longestGap.toFixed(1)}`,
      );
    }
    await browser.close();
  } finally {
    server.close();
    await rm(work, { recursive: true, force: true });
  }
}

await main();
