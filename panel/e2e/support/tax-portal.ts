// Starts the tax-portal stand-in (services/tests/tools/tax-portal.mjs) on the services' certificate for
// the browser tests, and reaches its control endpoints.
import { spawn } from 'node:child_process';
import { request } from 'node:https';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

const repoRoot = fileURLToPath(new URL('../../../', import.meta.url));

export interface TaxPortal {
  port: number;
  control<T>(path: string, body?: unknown): Promise<T>;
  stop(): Promise<void>;
}

export const TAX_PORTAL_PORT = process.env.KELVORA_E2E_GIB_PORT
  ? Number(process.env.KELVORA_E2E_GIB_PORT)
  : 18446;

/** The services' options that send their portal calls to the stand-in. */
export const taxPortalArgs = (port = TAX_PORTAL_PORT) => [
  '--gib-portal',
  `https://127.0.0.1:${port}`,
  '--gib-timeout-ms',
  '3000',
];

export async function startTaxPortal(
  dataDir: string,
  caPem: string,
  port = TAX_PORTAL_PORT,
): Promise<TaxPortal> {
  const child = spawn(
    process.execPath,
    [
      join(repoRoot, 'services/tests/tools/tax-portal.mjs'),
      '--cert',
      join(dataDir, 'tls/cert.pem'),
      '--key',
      join(dataDir, 'tls/key.pem'),
      '--port',
      String(port),
    ],
    { stdio: ['ignore', 'pipe', 'pipe'] },
  );
  child.stderr?.resume();
  await new Promise<void>((resolve, reject) => {
    let out = '';
    const timer = setTimeout(() => reject(new Error('e-Arşiv portalı hazır olmadı.')), 10_000);
    child.stdout?.on('data', (chunk: Buffer) => {
      out += chunk.toString('utf8');
      if (/^ready /m.test(out)) {
        clearTimeout(timer);
        resolve();
      }
    });
    child.once('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`e-Arşiv portalı çıktı (${code}).`));
    });
  });
  const control = <T>(path: string, body?: unknown) =>
    new Promise<T>((resolve, reject) => {
      const data = body === undefined ? undefined : JSON.stringify(body);
      const req = request(
        `https://127.0.0.1:${port}${path}`,
        {
          ca: caPem,
          method: data === undefined ? 'GET' : 'POST',
          headers: { 'content-type': 'application/json' },
        },
        (res) => {
          const chunks: Buffer[] = [];
          res.on('data', (chunk: Buffer) => chunks.push(chunk));
          res.on('end', () => resolve(JSON.parse(Buffer.concat(chunks).toString('utf8')) as T));
        },
      );
      req.on('error', reject);
      req.end(data);
    });
  return {
    port,
    control,
    async stop() {
      if (child.exitCode !== null) return;
      const exited = new Promise<void>((resolve) => child.once('exit', () => resolve()));
      child.kill('SIGTERM');
      await exited;
    },
  };
}
