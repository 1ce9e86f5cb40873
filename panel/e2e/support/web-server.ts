import { execFile } from 'node:child_process';
import { createReadStream } from 'node:fs';
import { stat } from 'node:fs/promises';
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

/** Where the browser tests find the panel: the built dist/ served on a fixed port. */
export const PANEL_PORT = 11432;
export const PANEL_ORIGIN = `http://localhost:${PANEL_PORT}`;
export const PANEL_DIR = fileURLToPath(new URL('../..', import.meta.url));
export const DEFAULT_DIST = join(PANEL_DIR, 'dist');

const CONTENT_TYPES: Record<string, string> = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.webp': 'image/webp',
  '.ico': 'image/x-icon',
  '.woff2': 'font/woff2',
  '.wasm': 'application/wasm',
};

export interface WebServer {
  origin: string;
  port: number;
  close: () => Promise<void>;
}

export interface StartWebServerOptions {
  /** The folder to serve (default: panel/dist). */
  root?: string;
  /** Default 11432; 0 picks a free port. */
  port?: number;
  /** A Content-Security-Policy sent with the start page, as the desktop host does. */
  contentSecurityPolicy?: string;
}

/** The desktop host's policy, for tests that must prove the page runs under it. */
export const HOST_CONTENT_SECURITY_POLICY =
  "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self' 'unsafe-inline'; font-src 'self' data:; " +
  "img-src 'self' data: blob: https:; media-src 'self' data: blob: https:; connect-src 'self' blob: data: https: wss: http://*.local:*; " +
  "frame-src 'self' blob: data: https:; worker-src 'self' blob:; object-src 'none'; base-uri 'self'; form-action 'self' https:";

async function fileAt(path: string): Promise<string | null> {
  try {
    return (await stat(path)).isFile() ? path : null;
  } catch {
    return null;
  }
}

/**
 * A small static server for the built panel. A path that names no file gets the start page,
 * like the desktop host's asset protocol, so browser-mode routes load too.
 */
export async function startWebServer(options: StartWebServerOptions = {}): Promise<WebServer> {
  const root = resolve(options.root ?? DEFAULT_DIST);
  const index = join(root, 'index.html');
  if (!(await fileAt(index)))
    throw new Error(`${index} yok: önce panel derlenmeli (npx vite build --mode test).`);

  const server: Server = createServer((request, response) => {
    void (async () => {
      let pathname = '/';
      try {
        pathname = decodeURIComponent(new URL(request.url ?? '/', 'http://localhost').pathname);
      } catch {
        pathname = '/';
      }
      const candidate = normalize(join(root, pathname));
      const inside = candidate === root || candidate.startsWith(root + sep);
      const file = (inside && (await fileAt(candidate))) || index;
      const headers: Record<string, string> = {
        'content-type': CONTENT_TYPES[extname(file)] ?? 'application/octet-stream',
        'cache-control': 'no-store',
      };
      if (file.endsWith('.html') && options.contentSecurityPolicy) {
        headers['content-security-policy'] = options.contentSecurityPolicy;
      }
      response.writeHead(200, headers);
      if (request.method === 'HEAD') {
        response.end();
        return;
      }
      createReadStream(file).pipe(response);
    })();
  });

  await new Promise<void>((resolveListen, reject) => {
    server.once('error', reject);
    server.listen(options.port ?? PANEL_PORT, '127.0.0.1', () => resolveListen());
  });
  const port = (server.address() as AddressInfo).port;
  return {
    origin: `http://localhost:${port}`,
    port,
    close: () =>
      new Promise<void>((resolveClose) => {
        server.closeAllConnections();
        server.close(() => resolveClose());
      }),
  };
}

export interface BuildPanelOptions {
  outDir: string;
  /** The mode file to build with (default "test"). */
  mode?: string;
  /** Build settings that override the mode file's, as the build environment would. */
  env?: Record<string, string>;
}

/** Builds the panel into another folder (a second variant for one test, such as broken settings). */
export function buildPanel({ outDir, mode = 'test', env = {} }: BuildPanelOptions): Promise<void> {
  return new Promise((resolveBuild, reject) => {
    execFile(
      'npx',
      ['vite', 'build', '--mode', mode, '--outDir', outDir, '--emptyOutDir', '--logLevel', 'error'],
      { cwd: PANEL_DIR, env: { ...process.env, ...env }, timeout: 120_000 },
      (error, _stdout, stderr) =>
        error ? reject(new Error(`vite build: ${stderr || error.message}`)) : resolveBuild(),
    );
  });
}
