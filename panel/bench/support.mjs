/* global console, process, URL, Buffer, document, performance, requestAnimationFrame, localStorage, location */
// What the browser benchmarks share: a test build of the panel served from a loopback port, the local
// services on free ports found at start with fresh (or copied) data, headless chromium trusting the
// services' own certificate, the administrator's sign-in, HTTPS calls to the services and the figures' lines.
import { execFileSync, spawn } from 'node:child_process';
import { createHash, X509Certificate } from 'node:crypto';
import { cpSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:http';
import { createServer as createTcpServer } from 'node:net';
import { request } from 'node:https';
import { tmpdir } from 'node:os';
import { extname, join, normalize } from 'node:path';
import { chromium } from 'playwright-core';

const build = process.env.KELVORA_BUILD ?? new URL('../../build', import.meta.url).pathname;
const binary = join(build, 'services', 'kelvora-services');
const types = {
  '.html': 'text/html',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.svg': 'image/svg+xml',
  '.woff2': 'font/woff2',
  '.wasm': 'application/wasm',
  '.ico': 'image/x-icon',
};

/**
 * Three distinct ports for the services ({ api, omr, site }) that are free now, below the kernel's range for
 * outgoing connections (32768 and up), so that two benchmarks at once, or a benchmark beside the tests,
 * do not collide.
 */
export async function freePorts() {
  const isFree = (port) =>
    new Promise((resolve) => {
      const probe = createTcpServer();
      probe.once('error', () => resolve(false));
      probe.listen(port, '127.0.0.1', () => probe.close(() => resolve(true)));
    });
  const found = [];
  for (let attempt = 0; found.length < 3; attempt += 1) {
    if (attempt === 200) throw new Error('no free ports for the services');
    const port = 20000 + Math.floor(Math.random() * 12000);
    if (!found.includes(port) && (await isFree(port))) found.push(port);
  }
  const [api, omr, site] = found;
  return { api, omr, site };
}

/**
 * Builds the panel in test mode into `outDir`, pointed at the local services on `ports` (without them, at
 * the test mode's own addresses).
 */
function buildPanel(outDir, ports) {
  execFileSync(
    'npx',
    ['vite', 'build', '--mode', 'test', '--outDir', outDir, '--emptyOutDir', '--logLevel', 'error'],
    {
      stdio: 'inherit',
      env: ports
        ? {
            ...process.env,
            API_URL: `https://127.0.0.1:${ports.api}/v1`,
            OMR_API_URL: `https://127.0.0.1:${ports.omr}/v1`,
            OMR_SOCKET_URL: `https://127.0.0.1:${ports.omr}`,
            PUBLIC_SITE_URL: `https://127.0.0.1:${ports.site}`,
          }
        : process.env,
    },
  );
}

/** Serves the built files on a free loopback port; any other path gets index.html. */
async function servePanel(outDir, host) {
  const server = createServer((req, response) => {
    const path = normalize(new URL(req.url, 'http://localhost').pathname);
    let file = path === '/' ? join(outDir, 'index.html') : join(outDir, path);
    let body;
    try {
      body = readFileSync(file);
    } catch {
      file = join(outDir, 'index.html');
      body = readFileSync(file);
    }
    response.writeHead(200, { 'content-type': types[extname(file)] ?? 'application/octet-stream' });
    response.end(body);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { server, origin: `http://${host}:${server.address().port}` };
}

/** Starts the services and waits for their `ready` line. */
async function startServices({ dataDir, ports, origin, reset, seedStudents }) {
  const argv = [
    ...(reset ? ['--reset'] : []),
    '--data',
    dataDir,
    '--api-port',
    ports.api,
    '--omr-port',
    ports.omr,
    '--site-port',
    ports.site,
    ...(seedStudents === undefined ? [] : ['--seed-students', seedStudents]),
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

/** The base64 SHA-256 of the services' certificate key, which chromium is told to trust. */
function certificateKeyHash(dataDir) {
  const certificate = new X509Certificate(readFileSync(join(dataDir, 'tls', 'cert.pem')));
  return createHash('sha256')
    .update(certificate.publicKey.export({ type: 'spki', format: 'der' }))
    .digest('base64');
}

/**
 * A call over HTTPS to `base + path`, trusting `ca`; answers the status and the parsed body (null when
 * empty). `body` is sent as JSON; `data` with `headers` is sent as it is (a multipart form, say).
 */
export function requestService(ca, base, method, path, { body, data, headers = {}, token } = {}) {
  const payload = body === undefined ? data : JSON.stringify(body);
  return new Promise((resolve, reject) => {
    const req = request(
      base + path,
      {
        method,
        ca,
        headers: {
          ...(body === undefined ? {} : { 'content-type': 'application/json' }),
          ...headers,
          ...(token ? { authorization: `Bearer ${token}` } : {}),
        },
      },
      (res) => {
        const chunks = [];
        res.on('data', (chunk) => chunks.push(chunk));
        res.on('end', () =>
          resolve({
            status: res.statusCode,
            body: JSON.parse(Buffer.concat(chunks).toString('utf8') || 'null'),
          }),
        );
      },
    );
    req.on('error', reject);
    req.end(payload);
  });
}

/** The same call as `requestService`, answering the parsed body alone. */
export async function callService(ca, base, method, path, options) {
  return (await requestService(ca, base, method, path, options)).body;
}

/** Headless chromium as every benchmark starts it, with `args` added. */
export function launchChromium(args = []) {
  return chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking', ...args],
  });
}

/**
 * Runs `use({ outDir, origin })` with a test build of the panel served from a loopback port, and removes
 * the build afterwards, whatever happens.
 *
 * options: `name` (the temporary folder's name), `ports` (the services' ports the build talks to; omitted:
 * the test mode's own), `host` (the origin's host name, `localhost` by default).
 */
export async function withBuiltPanel({ name, ports, host = 'localhost' }, use) {
  const outDir = mkdtempSync(join(tmpdir(), `kelvora-bench-${name}-`));
  let server;
  try {
    buildPanel(outDir, ports);
    let origin;
    ({ server, origin } = await servePanel(outDir, host));
    return await use({ outDir, origin });
  } finally {
    server?.close();
    rmSync(outDir, { recursive: true, force: true });
  }
}

/**
 * Runs `measure` with a built panel, the services and a browser context, and cleans everything up
 * afterwards, whatever happens.
 *
 * options: `name` (temporary folders' names), `ports` ({ api, omr, site }; omitted: free ports found at
 * start), `seedStudents` (omitted: the services' own seed size), `copyData` (a kept data folder to start
 * from, copied, instead of fresh data), `chromiumArgs` (added to the launch), `contextOptions` (added to
 * the browser context's).
 *
 * `measure` receives { origin, browser, context, dataDir, outDir, admin, ca, api, omr, ports, signIn }:
 * `api` and `omr` are the services' bases, `signIn(page)` signs the administrator in and waits for the
 * dashboard.
 */
export async function withPanelBench(options, measure) {
  const { name, seedStudents, copyData, chromiumArgs = [], contextOptions = {} } = options;
  const ports = options.ports ?? (await freePorts());
  await withBuiltPanel({ name, ports }, async ({ outDir, origin }) => {
    const dataDir = mkdtempSync(join(tmpdir(), `kelvora-bench-${name}-data-`));
    let services;
    let browser;
    try {
      // A copy, so that the runs do not change the kept data set.
      if (copyData) cpSync(copyData, dataDir, { recursive: true });
      services = await startServices({ dataDir, ports, origin, reset: !copyData, seedStudents });
      const admin = JSON.parse(readFileSync(join(dataDir, 'seed-accounts.json'), 'utf8'))[0];
      const ca = readFileSync(join(dataDir, 'tls', 'ca.pem'));
      browser = await launchChromium([
        `--ignore-certificate-errors-spki-list=${certificateKeyHash(dataDir)}`,
        ...chromiumArgs,
      ]);
      const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, ...contextOptions });
      // The classic layout, without the tour.
      await context.addInitScript(() =>
        localStorage.setItem(
          'kelvora.appearance.v1',
          JSON.stringify({ v: 1, layout: 'demo1', container: 'auto', tourSeen: true, options: {} }),
        ),
      );
      const signIn = async (page) => {
        await page.goto(`${origin}/#/auth/login`);
        await page.getByLabel('Email').fill(admin.email);
        await page.getByLabel('Şifre', { exact: true }).fill(admin.password);
        await page.getByRole('button', { name: 'İleri' }).click();
        await page.waitForFunction(() => location.hash === '#/dashboard');
      };
      await measure({
        origin,
        browser,
        context,
        dataDir,
        outDir,
        admin,
        ca,
        api: `https://127.0.0.1:${ports.api}/v1`,
        omr: `https://127.0.0.1:${ports.omr}/v1`,
        ports,
        signIn,
      });
    } finally {
      // The services first: nothing that fails while the browser closes may leave them running.
      services?.kill('SIGTERM');
      try {
        await browser?.close();
      } finally {
        rmSync(dataDir, { recursive: true, force: true });
      }
    }
  });
}

/** A fresh load of the dashboard, so that the next page's data does not come from the query cache. */
export async function freshDashboard(page, origin) {
  await page.goto(`${origin}/#/dashboard`);
  await page.reload();
  await page.waitForFunction(() => document.querySelector('[data-testid="page-header"] h1'));
}

/** Milliseconds, measured inside the page, until at least `count` elements match `selector`. */
export function shownAfter(page, selector, count = 1) {
  return page.evaluate(
    ([css, least]) =>
      new Promise((resolve) => {
        const start = performance.now();
        const check = () => {
          if (document.querySelectorAll(css).length >= least) resolve(performance.now() - start);
          else requestAnimationFrame(check);
        };
        check();
      }),
    [selector, count],
  );
}

/** The value at quantile `q` of times sorted in ascending order. */
export function quantile(sorted, q) {
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
}

/** Prints one figure's line: its median and 90th percentile in whole milliseconds and the run count. */
export function report(label, times, width, note = '') {
  times.sort((x, y) => x - y);
  console.log(
    `  ${label.padEnd(width)} median ${quantile(times, 0.5).toFixed(0)} ms, p90 ${quantile(times, 0.9).toFixed(0)} ms (${times.length} runs)${note}`,
  );
}
