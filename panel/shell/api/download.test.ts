// @vitest-environment node
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';
import { platform } from '../platform';
import { createServiceClient } from './clients';
import { downloadFile, fetchFile } from './download';
import { connectSession } from './session-bridge';
import { uploadImage, uploadImages } from './upload-images';

const target = vi.hoisted(() => ({ base: '' }));
vi.mock('../settings', () => ({ getSettings: () => ({ apiUrl: target.base, omrApiUrl: target.base }) }));

// A real server: /file answers a spreadsheet with a Content-Disposition, /missing a JSON error,
// /upload echoes how many image parts it received.
let server: Server;
let uploadAnswer: unknown = null;

beforeAll(async () => {
  server = createServer((req, res) => {
    const chunks: Buffer[] = [];
    req.on('data', (chunk: Buffer) => chunks.push(chunk));
    req.on('end', () => {
      const path = (req.url ?? '').split('?')[0];
      if (path === '/v1/file') {
        res.setHeader('content-type', 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet');
        res.setHeader(
          'content-disposition',
          `attachment; filename*=UTF-8''%C3%B6deme%20listesi.xlsx; filename=x.xlsx`,
        );
        return res.end(Buffer.from([0x50, 0x4b, 0x03, 0x04]));
      }
      if (path === '/v1/bare') {
        res.setHeader('content-type', 'text/csv; charset=utf-8');
        return res.end('a;b\n1;2\n');
      }
      if (path === '/v1/upload') {
        const body = Buffer.concat(chunks).toString('latin1');
        const parts = body.split('name="images"').length - 1;
        res.setHeader('content-type', 'application/json');
        return res.end(
          JSON.stringify(uploadAnswer ?? Array.from({ length: parts }, (_, i) => `/u/${i}.png`)),
        );
      }
      res.statusCode = 404;
      res.setHeader('content-type', 'application/json');
      res.end(JSON.stringify({ message: 'Error: Rapor bulunamadı.' }));
    });
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  target.base = `http://127.0.0.1:${(server.address() as AddressInfo).port}/v1`;
  connectSession({ accessToken: () => 't', onTokenRejected: () => {} });
});
afterAll(() => new Promise<void>((resolve) => server.close(() => resolve())));

// The fetch adapter hands back real Blobs, as in the webview.
function blobClient() {
  const client = createServiceClient(() => target.base);
  client.defaults.adapter = 'fetch';
  return client;
}

describe('file downloads', () => {
  it('names the file from Content-Disposition and saves it through the platform', async () => {
    const save = vi.spyOn(platform, 'saveFile').mockResolvedValue();
    await downloadFile(blobClient(), { url: '/file' }, 'yedek.xlsx');
    const [file] = save.mock.calls[0];
    expect(file.filename).toBe('ödeme listesi.xlsx');
    expect(file.data).toBeInstanceOf(Blob);
    expect(new Uint8Array(await (file.data as Blob).arrayBuffer())).toEqual(
      new Uint8Array([0x50, 0x4b, 0x03, 0x04]),
    );
  });

  it('falls back to the caller name and keeps the content type', async () => {
    const save = vi.spyOn(platform, 'saveFile').mockResolvedValue();
    await downloadFile(blobClient(), { url: '/bare' }, 'liste.csv');
    expect(save.mock.calls[0][0]).toMatchObject({
      filename: 'liste.csv',
      mime: expect.stringContaining('text/csv'),
    });
  });

  it('rejects with the service message read from a blob error body', async () => {
    await expect(fetchFile(blobClient(), { url: '/missing' })).rejects.toMatchObject({
      name: 'ApiError',
      status: 404,
      message: 'Rapor bulunamadı.',
    });
  });
});

describe('uploadImages', () => {
  const png = () => new Blob([new Uint8Array(64)], { type: 'image/png' });

  it('sends one images part per file and reports progress as whole percentages', async () => {
    const progress: number[] = [];
    uploadAnswer = null;
    const urls = await uploadImages([png(), png(), png()], (percent) => progress.push(percent));
    expect(urls).toEqual(['/u/0.png', '/u/1.png', '/u/2.png']);
    expect(progress.every((p) => Number.isInteger(p) && p >= 0 && p <= 100)).toBe(true);
  });

  it.each([
    ['one address', '/u/a.png', ['/u/a.png']],
    ['an empty text', '', []],
    ['a list with blanks', ['/u/a.png', '', null], ['/u/a.png']],
  ])('reads %s', async (_name, answer, expected) => {
    uploadAnswer = answer;
    expect(await uploadImages([png()])).toEqual(expected);
  });

  it('makes no request for no files and fails the one-file form without an address', async () => {
    expect(await uploadImages([])).toEqual([]);
    uploadAnswer = '';
    await expect(uploadImage(png())).rejects.toMatchObject({
      name: 'ApiError',
      message: 'İşleminizi bilinmeyen bir hatadan ötürü tamamlayamadık.',
    });
  });
});
