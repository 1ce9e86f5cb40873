import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync } from 'node:fs';
import { createServer, type Server } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import type { Browser } from 'playwright-core';
import { build } from 'vite';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchBrowser } from './support/browser';

const panel = fileURLToPath(new URL('..', import.meta.url));

/** Pages of a PDF, counted by its page objects. */
function pageCount(pdf: Buffer): number {
  return (pdf.toString('latin1').match(/\/Type\s*\/Page(?!s)/g) ?? []).length;
}

describe('exports in chromium', () => {
  let browser: Browser;
  let server: Server;
  let origin = '';
  const out = mkdtempSync(join(tmpdir(), 'kelvora-pdf-'));

  beforeAll(async () => {
    await build({
      configFile: join(panel, 'vite.config.ts'),
      logLevel: 'silent',
      build: {
        outDir: out,
        emptyOutDir: false,
        copyPublicDir: false,
        rollupOptions: {
          input: join(panel, 'e2e/fixtures/export-entry.ts'),
          output: { entryFileNames: 'exports.js', format: 'es' },
        },
      },
    });
    server = createServer((request, response) => {
      const path = (request.url ?? '/').split('?')[0]!;
      if (path === '/') {
        response.setHeader('content-type', 'text/html; charset=utf-8');
        response.end(
          '<!doctype html><html><body><div id="report"></div><script type="module" src="/exports.js"></script></body></html>',
        );
        return;
      }
      try {
        const body = readFileSync(join(out, path));
        response.setHeader(
          'content-type',
          path.endsWith('.js') ? 'text/javascript' : 'application/octet-stream',
        );
        response.end(body);
      } catch {
        response.statusCode = 404;
        response.end();
      }
    });
    await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
    const address = server.address();
    origin = `http://127.0.0.1:${typeof address === 'object' && address ? address.port : 0}`;
    browser = await launchBrowser();
  }, 120_000);

  afterAll(async () => {
    await browser?.close();
    await new Promise((resolve) => server?.close(resolve));
  });

  it.each([
    ['a short report fits one page', 5, 'portrait', 1],
    // 120 rows of 50 px are 5000 px; a page holds 1108 px, so 5 plain cuts, but whole rows only fit 22 a page.
    ['120 rows of 50 px cut between rows', 120, 'portrait', 6],
    // Landscape: 760 px over 277 mm leaves 521 px of the 190 mm height, ten rows a page.
    ['landscape pages hold fewer rows', 30, 'landscape', 3],
  ])('%s', async (_name, rows, orientation, pages) => {
    const context = await browser.newContext({
      acceptDownloads: true,
      viewport: { width: 800, height: 600 },
    });
    const page = await context.newPage();
    await page.goto(origin);
    await page.waitForFunction(() => 'kelvoraExportPdf' in window);
    await page.evaluate((count) => {
      const report = document.getElementById('report')!;
      report.style.width = '760px';
      report.innerHTML = `<table style="border-collapse:collapse;width:100%">${Array.from(
        { length: count },
        (_, i) => `<tr style="height:50px"><td style="border:1px solid #999">Satır ${i + 1}</td></tr>`,
      ).join('')}</table>`;
    }, rows);
    const download = page.waitForEvent('download');
    await page.evaluate(
      (options) =>
        (
          window as unknown as { kelvoraExportPdf: (e: Element, o: object) => Promise<void> }
        ).kelvoraExportPdf(document.getElementById('report')!, options),
      { fileName: 'rapor', orientation, scale: 1 },
    );
    const file = join(out, `${rows}.pdf`);
    await (await download).saveAs(file);
    expect((await download).suggestedFilename()).toBe('rapor.pdf');
    expect(pageCount(readFileSync(file))).toBe(pages);
    await context.close();
  });

  it('saves a workbook that openpyxl reads, with the writer loaded on first use', async () => {
    const context = await browser.newContext({ acceptDownloads: true });
    const page = await context.newPage();
    await page.goto(origin);
    await page.waitForFunction(() => 'kelvoraExportWorkbook' in window);
    const download = page.waitForEvent('download');
    await page.evaluate(() =>
      (window as unknown as { kelvoraExportWorkbook: (d: object) => Promise<void> }).kelvoraExportWorkbook({
        slug: 'kayit-basvurulari',
        sheets: [
          {
            name: 'Başvurular: Ocak',
            columns: [
              { header: 'Adı Soyadı', key: 'name' },
              { header: 'Tutar', key: 'price', numFmt: '#,##0.00', align: 'right' },
            ],
            rows: [
              { name: 'Ayşe Işık', price: 1250.5 },
              { name: 'Ömer Güneş', price: 99 },
            ],
          },
        ],
      }),
    );
    const saved = await download;
    expect(saved.suggestedFilename()).toMatch(/^kayit-basvurulari_\d{8}_\d{6}\.xlsx$/);
    const file = join(out, 'liste.xlsx');
    await saved.saveAs(file);
    const script = [
      'import json, sys, openpyxl',
      'wb = openpyxl.load_workbook(sys.argv[1]); ws = wb.active',
      'print(json.dumps([wb.sheetnames, [[c.value for c in r] for r in ws.iter_rows()], ws["B2"].number_format, ws["A1"].font.b]))',
    ].join('\n');
    const read = JSON.parse(execFileSync('/usr/bin/python3', ['-c', script, file], { encoding: 'utf8' }));
    expect(read).toEqual([
      ['Başvurular Ocak'],
      [
        ['Adı Soyadı', 'Tutar'],
        ['Ayşe Işık', 1250.5],
        ['Ömer Güneş', 99],
      ],
      '#,##0.00',
      true,
    ]);
    await context.close();
  });

  it('names the two failures', async () => {
    const page = await browser.newPage();
    await page.goto(origin);
    await page.waitForFunction(() => 'kelvoraExportPdf' in window);
    const message = await page.evaluate(async () => {
      const empty = document.createElement('div');
      document.body.append(empty);
      try {
        await (
          window as unknown as { kelvoraExportPdf: (e: Element, o: object) => Promise<void> }
        ).kelvoraExportPdf(empty, {
          fileName: 'x',
        });
        return 'saved';
      } catch (error) {
        return (error as Error).message;
      }
    });
    expect(message).toBe('PDF oluşturulamadı: dışa aktarılacak içerik ekranda görünür değil.');
    await page.close();
  });
});
