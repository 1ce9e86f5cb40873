import { createReadStream } from 'node:fs';
import { stat } from 'node:fs/promises';
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

/** Where the browser tests find the panel: the built dist/ served on a fixed port. */
export const PANEL_PORT = 11432;
export const PANEL_ORIGIN = `http://localhost:${PANEL_PORT}`;
export const DEFAULT_DIST = fileURLToPath(new URL('../../dist', import.meta.url));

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
}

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
  if (!(await fileAt(index))) throw new Error(`${index} yok: önce panel derlenmeli (npx vite build --mode test).`);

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
      response.writeHead(200, {
        'content-type': CONTENT_TYPES[extname(file)] ?? 'application/octet-stream',
        'cache-control': 'no-store',
      });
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
