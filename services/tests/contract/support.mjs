// Shared helpers of the contract tests: start the real services binary on
// free ports in a temporary data folder and talk to it over real HTTPS.
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { Agent } from 'node:https';
import { createRequire } from 'node:module';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

export const root = process.env.KELVORA_ROOT ?? resolve(dirname(fileURLToPath(import.meta.url)), '../../..');
const require = createRequire(join(root, 'panel/package.json'));
export const axios = require('axios');
export const { io } = require('socket.io-client');

export const binary = process.env.KELVORA_SERVICES_BIN ?? join(root, 'build/services/kelvora-services');

// A port that is free now, below the kernel's range for outgoing connections
// (32768 and up), so a busy machine's own connections do not take it meanwhile.
export function freePort() {
  const tryPort = (port) =>
    new Promise((resolvePort) => {
      const server = createServer();
      server.once('error', () => resolvePort(undefined));
      server.listen(port, '127.0.0.1', () => server.close(() => resolvePort(port)));
    });
  return (async () => {
    for (let attempt = 0; attempt < 50; attempt += 1) {
      const port = await tryPort(20000 + Math.floor(Math.random() * 12000));
      if (port) return port;
    }
    throw new Error('no free port');
  })();
}

// Starts the services; with a dataDir of an earlier run and reset false, it
// continues on that data (and those ports, when given).
export async function startServices(options = {}) {
  // Ports chosen here can still be taken by another program before the services bind them: try again.
  for (let attempt = 1; ; attempt += 1) {
    try {
      return await startServicesOnce(options);
    } catch (error) {
      if (options.ports || attempt === 3 || !/Address already in use/.test(String(error))) throw error;
    }
  }
}

async function startServicesOnce({ dataDir, reset = true, tokenTtl, ports, args = [] } = {}) {
  const dir = dataDir ?? mkdtempSync(join(tmpdir(), 'kelvora-contract-'));
  const [api, omr, site] = ports ?? [await freePort(), await freePort(), await freePort()];
  const argv = ['--data', dir, '--api-port', api, '--omr-port', omr, '--site-port', site, ...args].map(
    String,
  );
  if (reset) argv.push('--reset');
  if (tokenTtl !== undefined) argv.push('--token-ttl', String(tokenTtl));
  const child = spawn(binary, argv, { stdio: ['ignore', 'pipe', 'pipe'] });
  let stdout = '';
  let stderr = '';
  child.stderr.on('data', (chunk) => (stderr += chunk));
  const exited = new Promise((done) => child.once('exit', (code, signal) => done({ code, signal })));
  await new Promise((ready, fail) => {
    const timer = setTimeout(() => fail(new Error(`not ready in time\n${stderr}`)), 30000);
    child.stdout.on('data', (chunk) => {
      stdout += chunk;
      if (/^ready$/m.test(stdout)) {
        clearTimeout(timer);
        ready();
      }
    });
    child.once('exit', (code) => {
      clearTimeout(timer);
      fail(new Error(`exited ${code}\n${stderr}`));
    });
  });
  const ca = readFileSync(join(dir, 'tls/ca.pem'), 'utf8');
  const accounts = JSON.parse(readFileSync(join(dir, 'seed-accounts.json'), 'utf8'));
  const httpsAgent = new Agent({ ca, keepAlive: true });
  const client = (baseURL) =>
    axios.create({
      baseURL,
      httpsAgent,
      validateStatus: () => true,
      maxBodyLength: Infinity,
      maxContentLength: Infinity,
    });
  const services = {
    dir,
    ports: [api, omr, site],
    ca,
    accounts,
    stdout: () => stdout,
    stderr: () => stderr,
    apiUrl: `https://127.0.0.1:${api}/v1`,
    omrOrigin: `https://127.0.0.1:${omr}`,
    api: client(`https://127.0.0.1:${api}/v1`),
    omr: client(`https://127.0.0.1:${omr}/v1`),
    site: client(`https://127.0.0.1:${site}`),
    local: client(`https://127.0.0.1:${api}`),
    account: (email) => accounts.find((a) => a.email === email),
    async outbox() {
      return (await services.local.get('/_local/outbox')).data;
    },
    async login(email) {
      const { password } = services.account(email);
      const res = await services.api.post('/auth/login', { email, password });
      if (res.status !== 200) throw new Error(`login ${res.status} ${JSON.stringify(res.data)}`);
      return res.data;
    },
    auth: (answer) => ({ headers: { Authorization: `Bearer ${answer.tokens.access.token}` } }),
    async stop({ keepData = false } = {}) {
      httpsAgent.destroy();
      if (child.exitCode === null && child.signalCode === null) child.kill('SIGTERM');
      // A service that does not stop on SIGTERM fails the caller's exit check
      // instead of hanging the run.
      const timer = setTimeout(() => {
        process.stderr.write(`kelvora-services did not stop on SIGTERM\n${stderr.slice(-2000)}\n`);
        child.kill('SIGKILL');
      }, 10000);
      const result = await exited;
      clearTimeout(timer);
      // Whatever the test did, the money journal must still match the records that caused it.
      const ledger = existsSync(join(dir, 'kelvora.db'))
        ? spawnSync(binary, ['--data', dir, '--check-ledger'], { encoding: 'utf8' })
        : null;
      if (!keepData) rmSync(dir, { recursive: true, force: true });
      if (ledger && ledger.status !== 0)
        throw new Error(`para hareketleri defteri tutarsız:\n${ledger.stdout}${ledger.stderr}`);
      return result;
    },
    async kill() {
      httpsAgent.destroy();
      child.kill('SIGKILL');
      return exited;
    },
  };
  return services;
}

export const ADMIN = 'yonetici@demo.kelvora.test';
export const TWO_FACTOR = 'iki.adim@demo.kelvora.test';
export const FINANCE = 'muhasebe@demo.kelvora.test';
export const MAINTENANCE = 'bakim@demo.kelvora.test';

// The code in the newest outbox message to an address.
export async function latestCode(services, to) {
  const item = (await services.outbox()).find((entry) => entry.to === to);
  const match = item && /: ([A-Z0-9]{6})\./.exec(item.text);
  if (!match) throw new Error(`no code for ${to}`);
  return match[1];
}

// Asserts a Turkish error body: an object with a non-empty message.
export function isErrorBody(body) {
  return (
    body !== null && typeof body === 'object' && typeof body.message === 'string' && body.message.length > 0
  );
}
