// An exam read from a DAT file of 40 students, from the exam-procedure wizard
// to its ranked results: the reading job and the notification it leaves, the
// ranked table and its pages, the two-band workbook read back by openpyxl,
// matching a misspelt sheet by its suggestion, a corrected key letter that
// moves the ranks, and publishing.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { callApi, startAuthEnvironment, toasts, type AuthEnvironment } from './auth-fixture';
import { ADMIN, apiSignIn, signedInPage, waitForPath } from './frame-fixture';

const work = mkdtempSync(join(tmpdir(), 'kelvora-exam-e2e-'));

const KEY_A = { türkçe: 'ABCDEABCDE', matematik: 'EDCBAEDCBA' };
const KEY_B = { türkçe: 'EDCBAEDCBA', matematik: 'ABCDEABCDE' };
const FMT = [
  'DENEME',
  'ADI SOYADI;1;24;',
  'TC KİMLİK NO;25;11;',
  'KİTAPÇIK;36;1;AB',
  'TÜRKÇE;37;10;ABCDE',
  'MATEMATİK;47;10;ABCDE',
].join('\r\n');
const pad = (text: string, width: number) =>
  [...text].concat(Array(width).fill(' ')).slice(0, width).join('');
const other = (letter: string) => (letter === 'A' ? 'B' : 'A');
const row = (name: string, booklet: string, lessons: { türkçe: string; matematik: string }) =>
  pad(name, 24) + pad('', 11) + booklet + pad(lessons.türkçe, 10) + pad(lessons.matematik, 10);

// Student i answers c right, w wrong and the rest blank, differently per lesson.
function answers(i: number, key: string) {
  const c = (i * 7) % 11;
  const w = (i * 3) % (11 - c);
  return [...key].map((letter, j) => (j < c ? letter : j < c + w ? other(letter) : ' ')).join('');
}

// 30 students by their exact names, 8 misspelt, 2 nobody's.
function datFile(names: string[]) {
  const lines = [row('', 'A', KEY_A), row('', 'B', KEY_B)];
  for (let i = 0; i < 40; i++) {
    const booklet = i % 2 === 0 ? 'A' : 'B';
    const key = booklet === 'A' ? KEY_A : KEY_B;
    const name = i < 30 ? names[i]! : i < 38 ? `X${names[i]!.slice(1)}` : 'ZEHRA QWERTY';
    lines.push(
      row(name, booklet, { türkçe: answers(i, key.türkçe), matematik: answers(i + 5, key.matematik) }),
    );
  }
  return lines.join('\r\n') + '\r\n';
}

const rankedRows = (page: Page) => page.getByRole('region', { name: 'Sınav sonuçları' }).locator('tbody tr');
const matchedNames = async (page: Page) =>
  (await rankedRows(page).locator('td:nth-child(2)').allInnerTexts()).map((t) => t.trim());

describe('optical exam from a DAT file', () => {
  let env: AuthEnvironment;
  let page: Page;
  let names: string[];
  beforeAll(async () => {
    env = await startAuthEnvironment();
    const { token, user } = await apiSignIn(env, ADMIN);
    const listed = await callApi<{ results: { name_lastname: string }[] }>(
      env.services,
      'GET',
      `/registration/certain/list?id=${user.company_id}&page=1&limit=1500`,
      undefined,
      token,
    );
    const counts = new Map<string, number>();
    for (const r of listed.body.results) counts.set(r.name_lastname, (counts.get(r.name_lastname) ?? 0) + 1);
    // Names no other student shares, so that the service matches them by name alone.
    names = [...counts]
      .filter(([, n]) => n === 1)
      .map(([name]) => name)
      .slice(0, 38);
    expect(names).toHaveLength(38);
    writeFileSync(join(work, 'deneme.dat'), datFile(names));
    writeFileSync(join(work, 'deneme.fmt'), FMT);
    page = await signedInPage(env, ADMIN);
    await page.setViewportSize({ width: 1400, height: 1600 });
  });
  afterAll(async () => {
    await env?.close();
    rmSync(work, { recursive: true, force: true });
  });

  it('runs the wizard, reads the file on the job pool and raises the notification counter', async () => {
    const counter = page.getByRole('button', { name: /^Bildirimler/ }).first();
    const before = (await counter.getAttribute('aria-label')) ?? '';
    await page.goto(env.url('/general-exam/optical/exam-procedures'));
    await waitForPath(page, '/general-exam/optical/exam-procedures');
    await page.getByRole('radio', { name: /\.dat ve \.fmt Dosyası ile/ }).check();
    await page.getByRole('button', { name: 'Devam et' }).click();
    // The step's own check names what is missing.
    await page.getByRole('button', { name: 'Devam et' }).click();
    await page.getByText('Lütfen sınav adını belirtin').waitFor();
    await page.getByText('Lütfen dat dosyası seçin').waitFor();
    await page.getByLabel('Sınav Adı').fill('Deneme Sınavı 1');
    await page.getByLabel('DAT Dosyasını Yükle').setInputFiles(join(work, 'deneme.dat'));
    await page.getByLabel('FMT Dosyasını Yükle').setInputFiles(join(work, 'deneme.fmt'));
    await page.getByRole('button', { name: 'Devam et' }).click();

    // The key came from the file's key rows: booklet A's first Türkçe answer is A.
    await page.getByRole('heading', { name: 'Cevap Anahtarı ve Kazanımlar' }).waitFor();
    await page.getByLabel('Kitapçık Türü').selectOption('A');
    const first = page.getByRole('group', { name: '1. soru' });
    expect(await first.getByRole('button', { name: 'A', exact: true }).getAttribute('aria-pressed')).toBe(
      'true',
    );
    expect(await page.getByRole('radio', { name: 'TÜRKÇE' }).isChecked()).toBe(true);
    await page.getByRole('button', { name: 'Devam et' }).click();

    await page.getByRole('heading', { name: 'İşlemimiz Tamamlanmak Üzere!' }).waitFor();
    const start = page.getByRole('button', { name: 'Sınav Sonuçlarını Başlat' });
    await start.click();
    await waitForPath(page, '/general-exam/optical/exams');
    await toasts(page).filter({ hasText: 'Sınav okuma işleminiz başarıyla başlatıldı.' }).waitFor();

    const examRow = page.getByRole('row', { name: /Deneme Sınavı 1/ });
    for (let i = 0; i < 60 && !(await examRow.getByText('Tamamlandı').isVisible()); i++) {
      await page.waitForTimeout(500);
      await page.reload();
      await examRow.waitFor();
    }
    await examRow.getByText('Tamamlandı').waitFor();
    await examRow.getByText('Yayında Değil').waitFor();
    expect(await counter.getAttribute('aria-label')).not.toBe(before);
    expect(await counter.getAttribute('aria-label')).toMatch(/okunmamış/);
  });

  it('opens the ranked results, pages them and writes the two-band workbook', async () => {
    const examRow = page.getByRole('row', { name: /Deneme Sınavı 1/ });
    await examRow.getByRole('button', { name: 'Sınav Detayları' }).click();
    await page.getByRole('region', { name: 'Okuma Kalitesi' }).waitFor();
    const quality = page.getByRole('region', { name: 'Okuma Kalitesi' });
    await quality.getByText('Aşağıdaki kâğıtları kontrol etmeniz önerilir.').waitFor();
    expect(await quality.locator('dd').allInnerTexts()).toEqual(['40', '10', '0', '0', '0']);

    await expect.poll(() => rankedRows(page).count()).toBe(10);
    expect(await rankedRows(page).first().locator('td').first().innerText()).toBe('1.');
    await page.getByRole('button', { name: 'Sayfa 4' }).waitFor();
    await page.getByRole('button', { name: 'Sayfa 2' }).click();
    expect(await rankedRows(page).first().locator('td').first().innerText()).toBe('11.');
    // Scores on screen descend with the rank.
    await page.getByRole('button', { name: 'Sayfa 1' }).click();
    const scores = (await rankedRows(page).locator('td:nth-child(5)').allInnerTexts()).map((t) =>
      Number(t.replace('.', '').replace(',', '.')),
    );
    expect(scores).toEqual([...scores].sort((a, b) => b - a));

    const download = page.waitForEvent('download');
    await page.getByRole('button', { name: 'İşlemler', exact: true }).click();
    await page.getByRole('menuitem', { name: 'Excel İndir' }).click();
    const saved = await download;
    expect(saved.suggestedFilename()).toMatch(/^sinav_sonuclari_\d{8}_\d{6}\.xlsx$/);
    const file = join(work, 'sonuclar.xlsx');
    await saved.saveAs(file);
    const script = [
      'import json, sys, openpyxl',
      'ws = openpyxl.load_workbook(sys.argv[1]).active',
      'rows = [[c.value for c in r] for r in ws.iter_rows()]',
      'print(json.dumps([ws.title, sorted(str(m) for m in ws.merged_cells.ranges), rows[:3], rows[3:]]))',
    ].join('\n');
    const [title, merged, head, body] = JSON.parse(
      execFileSync('/usr/bin/python3', ['-c', script, file], { encoding: 'utf8' }),
    ) as [string, string[], unknown[][], unknown[][]];
    expect(title).toBe('Sınav Sonuçları');
    expect(merged).toEqual(['D1:M1', 'D2:G2', 'H2:K2']);
    expect(head[0]![3]).toBe('Sınav Sonuçları');
    expect(head[1]).toEqual([
      'Sıra',
      'Adı Soyadı',
      'Sınav Tarihi',
      'TURKCE',
      null,
      null,
      null,
      'MATEMATİK',
      null,
      null,
      null,
      'TOPLAM NET',
      'PUAN',
    ]);
    expect(head[2]!.slice(3, 7)).toEqual(['Doğru', 'Yanlış', 'Boş', 'Net']);
    expect(body).toHaveLength(40);
    expect(body.map((r) => r[0])).toEqual(Array.from({ length: 40 }, (_, i) => i + 1));
    const excelScores = body.map((r) => r[12] as number);
    expect(excelScores).toEqual([...excelScores].sort((a, b) => b - a));
    expect(body.filter((r) => r[1]).length).toBe(30);
  });

  it('matches a misspelt sheet by its suggestion', async () => {
    const unmatched = page.getByRole('region', { name: 'Eşleşmeyen Sonuçlar', exact: true });
    const target = names[30]!;
    const suggestion = unmatched.getByRole('button', { name: new RegExp(`^${target} %\\d+$`) });
    await suggestion.first().click();
    const dialog = page.getByRole('alertdialog', { name: 'Öğrenci Eşleştir' });
    await dialog.getByText('ile eşleştirilecek.').waitFor();
    await dialog.getByRole('button', { name: 'Eşleştir' }).click();
    await toasts(page).filter({ hasText: 'Öğrenci eşleştirildi.' }).waitFor();
    const quality = page.getByRole('region', { name: 'Okuma Kalitesi' });
    await expect.poll(async () => (await quality.locator('dd').allInnerTexts())[1]).toBe('9');
  });

  it('corrects a key letter, which moves the ranks, then publishes the exam', async () => {
    const before = await matchedNames(page);
    await page.getByRole('button', { name: 'İşlemler', exact: true }).click();
    await page.getByRole('menuitem', { name: 'Cevap Anahtarlarını ve Kazanım' }).click();
    await page.getByRole('heading', { name: 'TURKCE - A Kitapçığı' }).waitFor();
    // Booklet A's first two Türkçe answers become B and D: most A sheets lose them.
    await page.getByRole('radiogroup', { name: '1. soru cevabı' }).getByLabel('B').check({ force: true });
    await page.getByRole('radiogroup', { name: '2. soru cevabı' }).getByLabel('D').check({ force: true });
    await page.getByRole('button', { name: 'Kaydet' }).click();
    const dialog = page.getByRole('alertdialog', { name: 'Cevap Anahtarları ve Kazanımlar' });
    await dialog.getByRole('button', { name: 'Kaydet' }).click();
    await toasts(page).filter({ hasText: 'Cevap anahtarı ve kazanımlar başarıyla güncellendi' }).waitFor();

    await page.goBack();
    await page.getByRole('region', { name: 'Okuma Kalitesi' }).waitFor();
    await expect.poll(async () => (await matchedNames(page)).join('|')).not.toBe(before.join('|'));
    const scores = (await rankedRows(page).locator('td:nth-child(5)').allInnerTexts()).map((t) =>
      Number(t.replace('.', '').replace(',', '.')),
    );
    expect(scores).toEqual([...scores].sort((a, b) => b - a));

    await page.getByRole('button', { name: 'İşlemler', exact: true }).click();
    await page.getByRole('menuitem', { name: 'Yayınla' }).click();
    const publish = page.getByRole('alertdialog', { name: 'Sınav Yayınla' });
    await publish.getByText('Sonuçlar velilerin mobil uygulamasında görünür olacak.').waitFor();
    await publish.getByRole('button', { name: 'Yayınla' }).click();
    await toasts(page).filter({ hasText: 'Sınav başarıyla yayınlandı.' }).waitFor();
    await page.getByRole('button', { name: 'İşlemler', exact: true }).click();
    await page.getByRole('menuitem', { name: 'Yayından Kaldır' }).waitFor();
  });
});
