// Starts and stops a local services instance for browser tests: a fresh data
// folder, the test ports, the browser tests' origin allowed, and the seeded
// accounts read back from the data folder.
import { spawn, type ChildProcess } from 'node:child_process';
import { createHash, X509Certificate } from 'node:crypto';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { request } from 'node:https';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

export interface SeedAccount {
  email: string;
  password: string;
  role: string;
}

export interface OutboxItem {
  channel: 'sms' | 'email';
  to: string;
  text: string;
  created_at: string;
}

export interface ServicesOptions {
  apiPort?: number;
  omrPort?: number;
  sitePort?: number;
  /** Access-token lifetime in seconds. */
  tokenTtl?: number;
  /** Folder served by the public site; defaults to DATA/site. */
  siteRoot?: string;
  /** Extra origins allowed besides http://localhost:11432. */
  corsOrigins?: string[];
  /** How long to wait for "ready" (ms). */
  startTimeoutMs?: number;
  /** Further command-line options (the tax portal's address). */
  extraArgs?: string[];
}

export interface RunningServices {
  apiUrl: string;
  omrUrl: string;
  siteUrl: string;
  dataDir: string;
  caPem: string;
  certPem: string;
  accounts: SeedAccount[];
  outbox(): Promise<OutboxItem[]>;
  stop(): Promise<void>;
}

const repoRoot = fileURLToPath(new URL('../../../', import.meta.url));

export function servicesBinary(): string {
  if (process.env.KELVORA_SERVICES_BIN) return process.env.KELVORA_SERVICES_BIN;
  const build = process.env.KELVORA_BUILD ?? join(repoRoot, 'build');
  return join(build, 'services', 'kelvora-services');
}

/** Base64 SHA-256 of the certificate's public key, for chromium's --ignore-certificate-errors-spki-list. */
export function spkiHash(certPem: string): string {
  const spki = new X509Certificate(certPem).publicKey.export({ type: 'spki', format: 'der' });
  return createHash('sha256').update(spki).digest('base64');
}

function getJson<T>(url: string, caPem: string): Promise<T> {
  return new Promise((resolve, reject) => {
    const req = request(url, { ca: caPem, method: 'GET' }, (res) => {
      const chunks: Buffer[] = [];
      res.on('data', (chunk: Buffer) => chunks.push(chunk));
      res.on('end', () => {
        const text = Buffer.concat(chunks).toString('utf8');
        if ((res.statusCode ?? 500) >= 400) {
          reject(new Error(`${url} ${res.statusCode}: ${text}`));
          return;
        }
        try {
          resolve(JSON.parse(text) as T);
        } catch (error) {
          reject(error instanceof Error ? error : new Error(String(error)));
        }
      });
    });
    req.on('error', reject);
    req.end();
  });
}

function waitForReady(child: ChildProcess, timeoutMs: number): Promise<void> {
  return new Promise((resolve, reject) => {
    let stdout = '';
    let stderr = '';
    const timer = setTimeout(
      () => fail(new Error(`kelvora-services ${timeoutMs} ms içinde hazır olmadı.\n${stderr}`)),
      timeoutMs,
    );
    const fail = (error: Error) => {
      clearTimeout(timer);
      reject(error);
    };
    child.stdout?.on('data', (chunk: Buffer) => {
      stdout += chunk.toString('utf8');
      if (/^ready$/m.test(stdout)) {
        clearTimeout(timer);
        resolve();
      }
    });
    child.stderr?.on('data', (chunk: Buffer) => {
      stderr = (stderr + chunk.toString('utf8')).slice(-8000);
    });
    child.once('error', fail);
    child.once('exit', (code, signal) =>
      fail(new Error(`kelvora-services çıktı (${code ?? signal}).\n${stderr}`)),
    );
  });
}

export async function startServices(options: ServicesOptions = {}): Promise<RunningServices> {
  const apiPort = options.apiPort ?? 18443;
  const omrPort = options.omrPort ?? 18444;
  const sitePort = options.sitePort ?? 18445;
  const dataDir = await mkdtemp(join(tmpdir(), 'kelvora-services-'));
  const args = [
    '--reset',
    '--data',
    dataDir,
    '--api-port',
    String(apiPort),
    '--omr-port',
    String(omrPort),
    '--site-port',
    String(sitePort),
    '--cors-origin',
    'http://localhost:11432',
  ];
  for (const origin of options.corsOrigins ?? []) args.push('--cors-origin', origin);
  if (options.tokenTtl !== undefined) args.push('--token-ttl', String(options.tokenTtl));
  if (options.siteRoot) args.push('--site-root', options.siteRoot);
  args.push(...(options.extraArgs ?? []));

  const child = spawn(servicesBinary(), args, { stdio: ['ignore', 'pipe', 'pipe'] });
  // Keep draining stderr (the request log) so the process never blocks on it.
  child.stderr?.resume();
  let exited = false;
  child.once('exit', () => {
    exited = true;
  });
  try {
    await waitForReady(child, options.startTimeoutMs ?? 30_000);
  } catch (error) {
    if (!exited) child.kill('SIGKILL');
    await rm(dataDir, { recursive: true, force: true });
    throw error;
  }

  const caPem = await readFile(join(dataDir, 'tls', 'ca.pem'), 'utf8');
  const certPem = await readFile(join(dataDir, 'tls', 'cert.pem'), 'utf8');
  const accounts = JSON.parse(await readFile(join(dataDir, 'seed-accounts.json'), 'utf8')) as SeedAccount[];
  const apiOrigin = `https://127.0.0.1:${apiPort}`;

  return {
    apiUrl: `${apiOrigin}/v1`,
    omrUrl: `https://127.0.0.1:${omrPort}/v1`,
    siteUrl: `https://127.0.0.1:${sitePort}`,
    dataDir,
    caPem,
    certPem,
    accounts,
    outbox: () => getJson<OutboxItem[]>(`${apiOrigin}/_local/outbox`, caPem),
    async stop() {
      if (!exited) {
        const done = new Promise<void>((resolve) => child.once('exit', () => resolve()));
        child.kill('SIGTERM');
        const timer = setTimeout(() => child.kill('SIGKILL'), 5000);
        await done;
        clearTimeout(timer);
      }
      await rm(dataDir, { recursive: true, force: true });
    },
  };
}
