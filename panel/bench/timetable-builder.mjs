/* global console, process, URL, window, performance, requestAnimationFrame, DataTransfer, DragEvent, HTMLInputElement, Event, WebAssembly, TextEncoder, TextDecoder, setTimeout, Worker, MutationObserver */
// The timetable builder in headless chromium against the local services, over
// an institution of 40 branches × 8 periods × 5 days and 70 teachers: page load
// to an editable grid, drag feedback (feasibility map and repaint at the start
// of a drag, then per hovered cell), typing in the plan step with the checks
// deferred, generation in the page, printing every branch, and the services'
// save with the engine's validation.
import { readFileSync } from 'node:fs';
import { requestService, withPanelBench } from './support.mjs';

const runs = Number(process.argv[2] ?? 5);
const wasmPath = new URL('../generated/engine.wasm', import.meta.url).pathname;
const SECTIONS = 40;
const TEACHERS = 70;

async function engineCall() {
  const imports = { wasi_snapshot_preview1: { fd_close: () => 8, fd_seek: () => 8, fd_write: () => 8 } };
  const { instance } = await WebAssembly.instantiate(readFileSync(wasmPath), imports);
  const engine = instance.exports;
  engine._initialize?.();
  return (body) => {
    const bytes = new TextEncoder().encode(JSON.stringify(body));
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

let apiBase; // the services' base, known once they run

function api(ca, method, path, body, token) {
  return requestService(ca, apiBase, method, path, { body, token });
}

/** A valid Turkish identity number from a serial. */
function identity(serial) {
  const d = String(100000000 + serial).slice(0, 9).split('').map(Number);
  const odd = d[0] + d[2] + d[4] + d[6] + d[8];
  const even = d[1] + d[3] + d[5] + d[7];
  d.push((((odd * 7 - even) % 10) + 10) % 10);
  d.push(d.reduce((a, b) => a + b, 0) % 10);
  return d.join('');
}

/** The institution's branches and teachers, topped up to the benchmark's size. */
async function prepareInstitution(ca, token, companyId) {
  const list = async (path) => {
    const body = (await api(ca, 'GET', `${path}?company_id=${companyId}&page=1&limit=1000`, undefined, token)).body;
    return Array.isArray(body) ? body : body.results;
  };
  let branches = await list('/classesBranch/list');
  for (let grade = 1; branches.length < SECTIONS; grade += 1) {
    const cls = (await api(ca, 'POST', '/classes/create', { company_id: companyId, name: `${grade}. Sınıf` }, token)).body;
    const classId = Array.isArray(cls) ? cls[0].id : cls.id;
    for (const letter of 'ABCD') {
      if (branches.length + 1 > SECTIONS) break;
      await api(ca, 'POST', '/classesBranch/create', { company_id: companyId, classes_id: classId, name: `${grade}-${letter}` }, token);
      branches = await list('/classesBranch/list');
    }
  }
  let teachers = (await list('/employees/list')).filter((e) => Number(e.job_id) === 1);
  for (let n = 0; teachers.length < TEACHERS; n += 1) {
    await api(
      ca,
      'POST',
      '/employees/create',
      { company_id: companyId, name: 'Öğretmen', surname: `Ek ${n + 1}`, identity: identity(70000 + n), phone: `5${String(300000000 + n)}`, job_id: 1 },
      token,
    );
    if (n % 10 === 9 || teachers.length + n + 1 >= TEACHERS) teachers = (await list('/employees/list')).filter((e) => Number(e.job_id) === 1);
    if (n > 200) throw new Error('teachers could not be created');
  }
  return {
    keys: branches.slice(0, SECTIONS).map((b) => `${b.classes_id}-${b.id}`),
    teacherIds: teachers.slice(0, TEACHERS).map((t) => String(t.id)),
  };
}

/** The engine's sample timetable of that size, renamed to the institution's branches and teachers. */
function sampleDocument(call, keys, teacherIds) {
  const sample = call({ op: 'sampleTimetable', shape: { sections: SECTIONS, teachers: TEACHERS, rooms: 4, sharedPairs: 5, splitRows: 5 } });
  const sectionOf = new Map(sample.directory.sections.map((s, i) => [s.key, keys[i]]));
  const teacherOf = new Map(sample.directory.teachers.map((t, i) => [t.id, teacherIds[i]]));
  const document = JSON.parse(
    JSON.stringify(sample.document, (key, value) =>
      (key === 'teacherId' || key === 'teacher') && typeof value === 'string' && teacherOf.has(value) ? teacherOf.get(value) : value,
    ),
  );
  const rekey = (object) => Object.fromEntries(Object.entries(object ?? {}).map(([k, v]) => [sectionOf.get(k) ?? k, v]));
  document.settings.plans = rekey(document.settings.plans);
  document.settings.locks = rekey(document.settings.locks);
  document.teacher_settings = Object.fromEntries(Object.entries(document.teacher_settings ?? {}).map(([k, v]) => [teacherOf.get(k) ?? k, v]));
  for (const entry of document.timetables) {
    const [classId, section] = sectionOf.get(`${entry.classId}-${entry.section}`).split('-');
    entry.classId = classId;
    entry.section = section;
  }
  return document;
}

/** One generation on the engine alone, in steps of the worker's batch size with the elapsed time reported. */
function generateAlone(call, input) {
  const began = performance.now();
  const started = call({ op: 'generateStart', ...input, options: input.options ?? {}, elapsedMs: 0 });
  if (!started.ok) throw new Error(`generation refused: ${JSON.stringify(started.error)}`);
  for (let progress = started.progress; !progress.done; ) {
    progress = call({ op: 'generateStep', handle: started.handle, steps: 2000, elapsedMs: performance.now() - began }).progress;
  }
  const answer = call({ op: 'generateResult', handle: started.handle });
  if (!answer.ok) throw new Error(`generation failed: ${JSON.stringify(answer.error)}`);
  return performance.now() - began;
}

const median = (times) => [...times].sort((x, y) => x - y)[Math.floor(times.length / 2)];
const stats = (times) => {
  const sorted = [...times].sort((x, y) => x - y);
  const pick = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  return `median ${pick(0.5).toFixed(1)} ms, p90 ${pick(0.9).toFixed(1)} ms (${sorted.length} runs)`;
};
const line = (name, text) => console.log(`  ${name.padEnd(34)} ${text}`);

await withPanelBench({ name: 'timetable', contextOptions: { viewport: { width: 1400, height: 900 } } }, async (bench) => {
  const { origin, context, admin, ca } = bench;
  apiBase = bench.api;
  const signedIn = (await api(ca, 'POST', '/auth/login', { email: admin.email, password: admin.password })).body;
  const token = signedIn.tokens.access.token;
  const companyId = signedIn.user.company_id;
  const { keys, teacherIds } = await prepareInstitution(ca, token, companyId);
  const call = await engineCall();
  const document = sampleDocument(call, keys, teacherIds);

  // The services' save: a compare-and-swap with the engine reading the document.
  const saves = [];
  let revision;
  for (let run = 0; run < runs * 4; run += 1) {
    const started = performance.now();
    const answer = await api(ca, 'POST', '/timetable/create-new', { company_id: companyId, ...document, base_revision: revision }, token);
    if (answer.status !== 200) throw new Error(`save refused: ${answer.status} ${JSON.stringify(answer.body)}`);
    saves.push(performance.now() - started);
    revision = answer.body.revision;
  }

  await context.addInitScript(() => {
    window.print = () => {
      window.top.__printedAt = Date.now();
      window.top.__printedPages = document.querySelectorAll('[data-print-page]').length;
    };
    // What each generation hands its worker, to run the same input again outside the page.
    const post = Worker.prototype.postMessage;
    Worker.prototype.postMessage = function postMessage(message, ...rest) {
      if (message?.type === 'start') (window.__generationInputs ??= []).push(message.input);
      return post.call(this, message, ...rest);
    };
  });
  const page = await context.newPage();
  page.on('pageerror', (error) => console.error('timetable-builder: page error:', error.message));
  await bench.signIn(page);

  const loads = [];
  for (let run = 0; run < runs + 1; run += 1) {
    await page.goto(`${origin}/#/dashboard`);
    await page.reload();
    await page.waitForFunction(() => document.querySelector('[data-testid="page-header"] h1'));
    const opened = await page.evaluate(
      () =>
        new Promise((resolve) => {
          const start = performance.now();
          window.location.hash = '#/lessons/timetable/create';
          const check = () => {
            if (document.querySelector('[role=gridcell]')) resolve(performance.now() - start);
            else if (performance.now() - start > 60_000) resolve(-1);
            else requestAnimationFrame(check);
          };
          check();
        }),
    );
    if (opened < 0) throw new Error(`no editable grid: ${(await page.locator('main').innerText()).slice(0, 1500)}`);
    if (run >= 1) loads.push(opened);
  }

  // Generation in the page, from the click that sets it going (the last of "Otomatik Oluştur" and its
  // questions) to the frame that paints the summary, both taken in the page so that the driver's own
  // clicks and polling are not counted: first filling the empty week, then rebuilding every branch.
  await page.evaluate(() => {
    const goes = new Set(['Otomatik Oluştur', 'Yine de Oluştur', 'Baştan Kur']);
    document.addEventListener(
      'click',
      (event) => {
        const button = event.target.closest?.('button');
        if (button && goes.has(button.textContent.trim())) window.__generationClickedAt = performance.now();
      },
      true,
    );
    new MutationObserver(() => {
      const shown = [...document.querySelectorAll('[role=status]')].some((status) =>
        /ders saatinin tamamı yerleşti|saat yerleşmedi \(/.test(status.textContent),
      );
      if (window.__summaryAt || !shown) return;
      window.__summaryAt = -1;
      requestAnimationFrame(() => (window.__summaryAt = performance.now()));
    }).observe(document.body, { childList: true, subtree: true, characterData: true });
  });
  const generations = [];
  for (let run = 0; run < Math.max(2, Math.ceil(runs / 2)); run += 1) {
    if (run > 0) await page.getByText('Baştan kur', { exact: true }).click();
    await page.evaluate(() => (window.__summaryAt = 0));
    await page.getByRole('button', { name: 'Otomatik Oluştur' }).click();
    const before = page.getByRole('dialog', { name: 'Oluşturmadan önce' });
    const ask = page.getByRole('alertdialog', { name: 'Program baştan kurulsun mu?' });
    const running = page.getByRole('dialog', { name: 'Program oluşturuluyor' });
    await Promise.race([before.waitFor(), ask.waitFor(), running.waitFor()]);
    if (await before.isVisible()) await before.getByRole('button', { name: 'Yine de Oluştur' }).click();
    if (run > 0) await ask.getByRole('button', { name: 'Baştan Kur' }).click();
    await page.waitForFunction(() => window.__summaryAt > 0, null, { timeout: 120_000 });
    generations.push(await page.evaluate(() => window.__summaryAt - window.__generationClickedAt));
    await page.getByRole('button', { name: 'Özeti kapat' }).click();
  }

  // The same runs in Node on the same engine build and input, driven in the worker's slices: what the
  // engine alone takes under the same time budget, for the page's figure to be read against.
  const inputs = await page.evaluate(() => window.__generationInputs ?? []);
  const alone = inputs.map((input) => generateAlone(call, input));

  // Drag feedback: the map of every slot and its repaint when a drag starts, then each hovered cell.
  const drag = await page.evaluate(async (count) => {
    const frame = () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
    const starts = [];
    const hovers = [];
    for (let i = 0; i < count; i += 1) {
      const cells = [...document.querySelectorAll('[role=gridcell]')];
      const source = cells.filter((c) => c.getAttribute('draggable') === 'true')[i % 10];
      const transfer = new DataTransfer();
      const began = performance.now();
      source.dispatchEvent(new DragEvent('dragstart', { bubbles: true, dataTransfer: transfer }));
      await frame();
      starts.push(performance.now() - began);
      for (const target of cells.slice(0, 40)) {
        const at = performance.now();
        target.dispatchEvent(new DragEvent('dragenter', { bubbles: true, dataTransfer: transfer }));
        target.dispatchEvent(new DragEvent('dragover', { bubbles: true, cancelable: true, dataTransfer: transfer }));
        await new Promise((resolve) => requestAnimationFrame(resolve));
        hovers.push(performance.now() - at);
      }
      source.dispatchEvent(new DragEvent('dragend', { bubbles: true, dataTransfer: transfer }));
      await frame();
    }
    return { starts, hovers };
  }, runs * 2);

  // Typing a lesson name in the plan step, one letter at a time, to the next painted frame.
  await page.getByRole('tab', { name: /^2\. Ders Planı/ }).click();
  const typing = await page.evaluate(async (text) => {
    const input = document.querySelector('input[data-subject]');
    const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
    const times = [];
    input.focus();
    for (let i = 1; i <= text.length; i += 1) {
      const at = performance.now();
      setter.call(input, text.slice(0, i));
      input.dispatchEvent(new Event('input', { bubbles: true }));
      await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
      times.push(performance.now() - at);
    }
    return times;
  }, 'Matematik Uygulamaları');

  // What the two measuring methods take with no work at all (waiting for the next frame), to read
  // the figures above against: an input no listener watches, and an empty double frame.
  const floors = await page.evaluate(async (count) => {
    const input = document.createElement('input');
    document.body.append(input);
    const typing = [];
    const frames = [];
    for (let i = 0; i < count; i += 1) {
      let at = performance.now();
      input.value = String(i);
      input.dispatchEvent(new Event('input', { bubbles: false }));
      await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
      typing.push(performance.now() - at);
      at = performance.now();
      await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
      frames.push(performance.now() - at);
    }
    input.remove();
    return { typing, frames };
  }, 22);

  // Printing every branch: from the click to the print call with all pages in place.
  await page.getByRole('tab', { name: /^5\. Kaydet ve Yazdır/ }).click();
  const prints = [];
  let printedPages = 0;
  for (let run = 0; run < runs; run += 1) {
    const started = await page.evaluate(() => ((window.__printedAt = 0), Date.now()));
    await page.getByRole('button', { name: /^Bütün Şubeleri Yazdır/ }).click();
    await page.waitForFunction(() => window.__printedAt > 0);
    const at = await page.evaluate(() => [window.__printedAt, window.__printedPages]);
    prints.push(at[0] - started);
    printedPages = at[1];
  }

  console.log(`timetable-builder: ${SECTIONS} branches × 8 periods × 5 days, ${TEACHERS} teachers`);
  line('page load to editable grid', stats(loads));
  line('drag start (map + repaint)', stats(drag.starts));
  line('hovered cell (feedback + frame)', stats(drag.hovers));
  line('typing in the plan step, per key', stats(typing));
  line('  the same with no work (frame wait)', stats(floors.typing));
  line('  drag method with no work (2 frames)', stats(floors.frames));
  line('generation in the page', stats(generations));
  line('  the same runs in Node, engine alone', stats(alone));
  line('  page / engine alone (medians)', `${(median(generations) / median(alone)).toFixed(2)}×`);
  line(`printing all branches (${printedPages} pages)`, stats(prints));
  line('services save with validation', stats(saves));
});
