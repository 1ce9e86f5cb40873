// Starts the tax-portal stand-in (services/tests/tools/tax-portal.mjs) for contract tests and
// benchmarks, on the services' own certificate, and talks to its control endpoints.
import { spawn } from 'node:child_process';
import { Agent } from 'node:https';
import { join } from 'node:path';
import { axios, freePort, root } from './support.mjs';

// Services started with portalArgs(port) relay to the stand-in started afterwards on that port.
export async function portalPort() {
  return freePort();
}
export const portalArgs = (port, timeoutMs = 2000) => [
  '--gib-portal',
  `https://127.0.0.1:${port}`,
  '--gib-timeout-ms',
  String(timeoutMs),
];

export async function startTaxPortal({ dataDir, port, ca, args = [] }) {
  const child = spawn(
    process.execPath,
    [
      join(root, 'services/tests/tools/tax-portal.mjs'),
      '--cert',
      join(dataDir, 'tls/cert.pem'),
      '--key',
      join(dataDir, 'tls/key.pem'),
      '--port',
      String(port),
      ...args,
    ],
    { stdio: ['ignore', 'pipe', 'pipe'] },
  );
  let stderr = '';
  child.stderr.on('data', (chunk) => (stderr += chunk));
  await new Promise((ready, fail) => {
    let stdout = '';
    const timer = setTimeout(() => fail(new Error(`tax portal not ready\n${stderr}`)), 10000);
    child.stdout.on('data', (chunk) => {
      stdout += chunk;
      if (/^ready /m.test(stdout)) {
        clearTimeout(timer);
        ready();
      }
    });
    child.once('exit', (code) => {
      clearTimeout(timer);
      fail(new Error(`tax portal exited ${code}\n${stderr}`));
    });
  });
  const httpsAgent = new Agent({ ca, keepAlive: false });
  const http = axios.create({ baseURL: `https://127.0.0.1:${port}`, httpsAgent, validateStatus: () => true });
  return {
    http,
    stderr: () => stderr,
    control: async (path, body) => (body === undefined ? http.get(path) : http.post(path, body)).then((r) => r.data),
    outbox: async () => (await http.get('/_local/outbox')).data,
    fail: (mode, extra = {}) => http.post('/_local/fail', { mode, ...extra }),
    async stop() {
      httpsAgent.destroy();
      if (child.exitCode === null) {
        const exited = new Promise((done) => child.once('exit', done));
        child.kill('SIGTERM');
        await exited;
      }
    },
  };
}

// A valid Turkish identity number made from nine leading digits (the first not 0).
export function identityNumber(nine) {
  const d = String(nine).padStart(9, '1').slice(0, 9).split('').map(Number);
  const odd = d[0] + d[2] + d[4] + d[6] + d[8];
  const even = d[1] + d[3] + d[5] + d[7];
  const tenth = (((odd * 7 - even) % 10) + 10) % 10;
  const eleventh = (d.reduce((a, b) => a + b, 0) + tenth) % 10;
  return d.join('') + tenth + eleventh;
}

// dd/MM/yyyy of the Turkish calendar day offsetDays from today.
export function listDay(offsetDays = 0) {
  const iso = new Date(Date.now() + 3 * 3600e3 + offsetDays * 86400e3).toISOString().slice(0, 10);
  return `${iso.slice(8, 10)}/${iso.slice(5, 7)}/${iso.slice(0, 4)}`;
}
