// The model's hot paths through the WebAssembly module under Node, on the
// same school as the native benchmarks (printed by kelvora-engine-instance).
// Each figure is the median of timed calls after a warm-up; every answer is
// checked once before timing. A call includes JSON in and out, as the panel
// pays it.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { join } from 'node:path';

const root = fileURLToPath(new URL('../../', import.meta.url));
const build = process.env.KELVORA_BUILD ?? join(root, 'build');
const instance = JSON.parse(execFileSync(join(build, 'engine/kelvora-engine-instance'), { encoding: 'utf8', maxBuffer: 64 << 20 }));
const bytes = readFileSync(join(root, 'panel/generated/engine.wasm'));
const wasi = { wasi_snapshot_preview1: { fd_close: () => 8, fd_seek: () => 8, fd_write: () => 8 } };
const { instance: module } = await WebAssembly.instantiate(bytes, wasi);
const engine = module.exports;
engine._initialize?.();
const encoder = new TextEncoder();
const decoder = new TextDecoder();

function call(request) {
  const input = encoder.encode(JSON.stringify(request));
  const pointer = engine.kelvora_alloc(input.length);
  new Uint8Array(engine.memory.buffer, pointer, input.length).set(input);
  const answer = engine.kelvora_call(pointer, input.length);
  engine.kelvora_free(pointer);
  const memory = new Uint8Array(engine.memory.buffer);
  let end = answer;
  while (memory[end] !== 0) end += 1;
  return JSON.parse(decoder.decode(memory.subarray(answer, end)));
}

const { document, directory } = instance;
const section = document.timetables[10].classId + '-' + document.timetables[10].section;
// The builder keeps its model open in the module while the user drags, so
// the checks and maps name it by handle; read + write carries the document.
const { handle } = call({ op: 'open', document });
const benches = [
  ['read_write', { op: 'read', document }, (a) => a.ok && a.notes.length === 0],
  ['plan_check', { op: 'planCheck', handle, directory }, (a) => a.ok && a.findings.length === 0],
  ['schedule_check', { op: 'scheduleCheck', handle, directory }, (a) => a.ok && a.findings.length > 0 && a.findings.every((f) => f.severity === 'warning')],
  ['feasibility_row', { op: 'feasibility', handle, directory, section, rowId: 'p10' }, (a) => a.ok && a.slots.length === 56],
  ['feasibility_move', { op: 'feasibility', handle, directory, from: { section, day: 2, period: 3 } }, (a) => a.ok && a.slots.length === 56],
];

for (const [name, request, valid] of benches) {
  if (!valid(call(request))) throw new Error(`unexpected answer for ${name}`);
  for (let i = 0; i < 20; i += 1) call(request);
  const times = [];
  const until = performance.now() + 1500;
  while (performance.now() < until || times.length < 30) {
    const start = performance.now();
    call(request);
    times.push(performance.now() - start);
  }
  times.sort((a, b) => a - b);
  const median = times[Math.floor(times.length / 2)];
  console.log(`wasm_${name.padEnd(18)} ${(median * 1000).toFixed(0).padStart(8)} us   (${times.length} calls)`);
}
