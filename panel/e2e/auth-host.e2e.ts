// The sign-in journey once inside the real desktop host (WebKitGTK under Xvfb), driven through
// WebKitWebDriver attached to the host's inspector, against the local services over HTTPS.
import { spawn, type ChildProcess } from 'node:child_process';
import { existsSync } from 'node:fs';
import { mkdtemp, rm } from 'node:fs/promises';
import { createServer, connect } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { account, startServicesOnTestPorts } from './auth-fixture';
import type { RunningServices } from './support/services';

const repoRoot = fileURLToPath(new URL('../../', import.meta.url));
const hostBinary =
  process.env.KELVORA_HOST_BIN ??
  join(process.env.KELVORA_BUILD ?? join(repoRoot, 'build'), 'host', 'kelvora');

function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address() as { port: number };
      server.close(() => resolve(port));
    });
  });
}

async function waitForPort(port: number, timeoutMs: number) {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    const open = await new Promise<boolean>((resolve) => {
      const socket = connect(port, '127.0.0.1', () => {
        socket.destroy();
        resolve(true);
      });
      socket.once('error', () => resolve(false));
    });
    if (open) return;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error(`127.0.0.1:${port} açılmadı`);
}

/** The few WebDriver commands the journey needs. */
class Driver {
  constructor(
    private readonly base: string,
    private session = '',
  ) {}

  private async call<T>(method: string, path: string, body?: unknown): Promise<T> {
    const response = await fetch(`${this.base}${path}`, {
      method,
      headers: { 'content-type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
      signal: AbortSignal.timeout(20_000),
    });
    const answer = (await response.json()) as { value: T };
    if (!response.ok) throw new Error(`${method} ${path}: ${JSON.stringify(answer.value)}`);
    return answer.value;
  }

  async open() {
    const value = await this.call<{ sessionId: string }>('POST', '/session', {
      capabilities: { alwaysMatch: { browserName: 'Kelvora' } },
    });
    this.session = value.sessionId;
  }

  run<T>(script: string): Promise<T> {
    return this.call<T>('POST', `/session/${this.session}/execute/sync`, { script, args: [] });
  }

  async waitFor<T>(script: string, timeoutMs = 20_000): Promise<T> {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      const value = await this.run<T>(script).catch(() => null);
      if (value) return value;
      if (Date.now() > deadline) throw new Error(`beklenen olmadı: ${script}`);
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  }

  private async element(xpath: string): Promise<string> {
    const found = await this.call<Record<string, string>>('POST', `/session/${this.session}/element`, {
      using: 'xpath',
      value: xpath,
    });
    return Object.values(found)[0];
  }

  async type(xpath: string, text: string) {
    await this.call('POST', `/session/${this.session}/element/${await this.element(xpath)}/value`, { text });
  }

  async click(xpath: string) {
    await this.call('POST', `/session/${this.session}/element/${await this.element(xpath)}/click`, {});
  }
}

describe('the desktop host', () => {
  let services: RunningServices;
  let home = '';
  const processes: ChildProcess[] = [];
  let driver: Driver;

  beforeAll(async () => {
    if (!existsSync(hostBinary)) throw new Error(`${hostBinary} yok: önce masaüstü uygulaması derlenmeli.`);
    services = await startServicesOnTestPorts();
    home = await mkdtemp(join(tmpdir(), 'kelvora-host-home-'));
    const inspector = await freePort();
    const driverPort = await freePort();
    const host = spawn(
      'xvfb-run',
      [
        '-a',
        '-s',
        '-screen 0 1600x1000x24',
        hostBinary,
        '--automation',
        '--local-ca',
        join(services.dataDir, 'tls', 'ca.pem'),
      ],
      {
        env: {
          ...process.env,
          HOME: home,
          XDG_DATA_HOME: join(home, '.local', 'share'),
          XDG_CACHE_HOME: join(home, '.cache'),
          XDG_CONFIG_HOME: join(home, '.config'),
          WEBKIT_INSPECTOR_SERVER: `127.0.0.1:${inspector}`,
        },
        stdio: 'ignore',
        detached: true,
      },
    );
    processes.push(host);
    await waitForPort(inspector, 30_000);
    const webDriver = spawn(
      '/usr/bin/WebKitWebDriver',
      [`--port=${driverPort}`, `--target=127.0.0.1:${inspector}`],
      {
        stdio: 'ignore',
      },
    );
    processes.push(webDriver);
    await waitForPort(driverPort, 15_000);
    driver = new Driver(`http://127.0.0.1:${driverPort}`);
    await driver.open();
  });

  afterAll(async () => {
    for (const child of processes.reverse()) {
      if (child.exitCode !== null || !child.pid) continue;
      const exited = new Promise((resolve) => child.once('exit', resolve));
      // xvfb-run leads its own process group: end the host and the X server with it.
      try {
        process.kill(child.spawnargs[0] === 'xvfb-run' ? -child.pid : child.pid, 'SIGTERM');
      } catch {
        // Already gone.
      }
      await Promise.race([exited, new Promise((resolve) => setTimeout(resolve, 5000))]);
    }
    await services?.stop();
    if (home) await rm(home, { recursive: true, force: true });
  });

  it('signs in over HTTPS and keeps the session in the window', async () => {
    await driver.waitFor<boolean>(
      "return location.hash === '#/auth/login' && !!document.querySelector('input[type=email]')",
    );
    const admin = account(services, 'yonetici@demo.kelvora.test');
    await driver.type("//input[@type='email']", admin.email);
    await driver.type("//input[@autocomplete='current-password']", admin.password);
    await driver.click("//button[normalize-space()='İleri']");
    await driver.waitFor<boolean>("return location.hash === '#/dashboard'");
    const stored = await driver.run<string | null>("return localStorage.getItem('kelvora.session.v1')");
    expect(JSON.parse(stored ?? 'null')).toMatchObject({ v: 1, user: { email: admin.email } });
    await driver.waitFor<boolean>(
      "return document.body.innerText.includes('Kelvora Demo Koleji - Merkez Şube')",
    );
  });
});
