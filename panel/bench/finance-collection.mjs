/* global console, process, window */
// A collection in headless chromium at the size of a large institution (the data set of the collections
// benchmark, KELVORA_BENCH_DATA: 5,000 students, 60,000 payments): from the click on "Oluştur" on the
// collection sheet to the saved payment, and on to its receipt printed from the payments list.
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { report, withPanelBench } from './support.mjs';

const runs = Number(process.argv[2] ?? 10);
const kept = process.env.KELVORA_BENCH_DATA;
if (!kept || !existsSync(join(kept, 'built'))) {
  console.error('finance-collection: build the data set first (scripts/bench finance-payments)');
  process.exit(1);
}

await withPanelBench({ name: 'collection', copyData: kept }, async (bench) => {
  const { origin, context } = bench;
  await context.addInitScript(() => {
    window.print = function print() {
      const top = window.top;
      top.__printed = (top.__printed ?? 0) + 1;
    };
  });
  const page = await context.newPage();
  await bench.signIn(page);

  const saved = [];
  const receipt = [];
  for (let run = 0; run < runs + 1; run += 1) {
    const name = `Öğrenci ${4000 + run}`;
    await page.goto(`${origin}/#/finance/operations/create`);
    await page.reload();
    await page.getByRole('combobox').first().fill(name);
    await page.getByRole('option', { name: new RegExp(`^${name}\\b`) }).click();
    await page.getByText('Ödeme Planı Tablosu:').waitFor();
    await page.getByLabel('Ödeme Tutarını Farklı Gir :').check();
    await page.getByLabel(/^Ödenen Tutar:/).fill('100');
    await page.getByLabel(/^Ödeme Yöntemi:/).selectOption({ label: 'Nakit' });
    await page.getByLabel(/^Kasa/).selectOption({ index: 1 });
    await page.getByRole('textbox', { name: /^Not/ }).fill('Ölçüm tahsilatı');
    await page.evaluate(() => (window.__printed = 0));
    const started = Date.now();
    await page.getByRole('button', { name: 'Oluştur', exact: true }).click();
    await page.getByText('Ödeme başarıyla oluşturuldu.').first().waitFor();
    const stored = Date.now() - started;
    await page.evaluate(() => (window.location.hash = '#/finance/operations/lists'));
    const row = page.getByRole('row').filter({ hasText: name }).first();
    await row.getByRole('button', { name: 'İşlemler' }).click();
    await page.getByRole('menuitem', { name: 'Dekont Yazdır' }).click();
    await page.waitForFunction(() => window.__printed > 0);
    if (run >= 1) {
      // The first run also loads the pages' code.
      saved.push(stored);
      receipt.push(Date.now() - started);
    }
  }
  console.log('finance-collection: a collection in the browser, 5,000 students and 60,000 payments');
  report('click to saved payment', saved, 26);
  report('click to printed receipt', receipt, 26);
});
