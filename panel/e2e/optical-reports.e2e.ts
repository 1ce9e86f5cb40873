// A student's two optical exams seen in the history with both on the charts, the history saved as an ASCII
// PDF; one sheet's report opened from there, printed (the print session opens) and saved as PDF, both PDFs
// read back with pdftotext and pdfinfo; and the practice-exam library.
import { execFileSync } from 'node:child_process';
import { mkdtempSync } from 'node:fs';
import { Agent } from 'node:https';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import axios from 'axios';
import type { Download, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { KEY_A, answers, readDatExam } from '../../services/tests/tools/dat-exam.mjs';
import { callApi, startAuthEnvironment, type AuthEnvironment } from './auth-fixture';
import { ADMIN, apiSignIn, signedInPage, waitForPath } from './frame-fixture';

interface Student {
  id: number;
  name_lastname: string;
  identity: string;
  class_branch: number;
}

const pdfText = (file: string) => execFileSync('pdftotext', ['-layout', file, '-'], { encoding: 'utf8' });
const pdfPages = (file: string) =>
  Number(/Pages:\s+(\d+)/.exec(execFileSync('pdfinfo', [file], { encoding: 'utf8' }))?.[1]);
const ascii = (text: string) =>
  text.replace(
    /[çÇğĞıİöÖşŞüÜ]/g,
    (c) =>
      ({ ç: 'c', Ç: 'C', ğ: 'g', Ğ: 'G', ı: 'i', İ: 'I', ö: 'o', Ö: 'O', ş: 's', Ş: 'S', ü: 'u', Ü: 'U' })[
        c
      ]!,
  );

async function saved(download: Download) {
  const file = join(mkdtempSync(join(tmpdir(), 'kelvora-report-')), download.suggestedFilename());
  await download.saveAs(file);
  return file;
}

describe('optical exam reports', () => {
  let env: AuthEnvironment;
  let page: Page;
  let student: Student;
  let classmate: Student;

  beforeAll(async () => {
    env = await startAuthEnvironment();
    const { token, user } = await apiSignIn(env, ADMIN);
    const list = await callApi<{ results: Student[] }>(
      env.services,
      'GET',
      `/registration/certain/list?id=${user.company_id}&page=1&limit=1500`,
      undefined,
      token,
    );
    // A student whose name has Turkish letters, so the ASCII texts are tested too.
    const withIdentity = list.body.results.filter((s) => s.identity?.length === 11);
    student = withIdentity.find((s) => /[çğıöşüÇĞİÖŞÜ]/.test(s.name_lastname)) ?? withIdentity[0]!;
    classmate = withIdentity.find((s) => s.class_branch === student.class_branch && s.id !== student.id)!;
    const omr = axios.create({
      baseURL: env.services.omrUrl,
      httpsAgent: new Agent({ ca: env.services.caPem }),
      validateStatus: () => true,
    });
    const auth = { headers: { authorization: `Bearer ${token}` } };
    const sheet = (who: Student, correct: number, wrong: number) => ({
      name: who.name_lastname,
      tc: who.identity,
      booklet: 'A',
      lessons: {
        türkçe: answers(KEY_A.türkçe, correct, wrong),
        matematik: answers(KEY_A.matematik, correct - 2, wrong),
      },
    });
    await readDatExam({
      omr,
      auth,
      company: user.company_id,
      name: 'Deneme 1',
      sheets: [sheet(student, 9, 1), sheet(classmate, 6, 2)],
    });
    await readDatExam({
      omr,
      auth,
      company: user.company_id,
      name: 'Deneme 2',
      sheets: [sheet(student, 10, 0)],
    });
    page = await signedInPage(env, ADMIN);
    await page.context().addInitScript(() => {
      window.print = function print() {
        const top = window.top as unknown as { __printed?: string[] };
        (top.__printed ??= []).push(document.body?.innerHTML ?? '');
      };
    });
  });
  afterAll(async () => {
    await env?.close();
  });

  it('shows both exams of the student on the charts and saves the analysis as an ASCII PDF', async () => {
    await page.goto(env.url('/general-exam/optical/exams/report?student=abc'));
    await waitForPath(page, '/general-exam/optical/exams/report');
    expect(await page.getByRole('button', { name: 'Filtrele' }).isDisabled()).toBe(true);
    await page.getByLabel('Öğrenci Seçimi').fill(student.name_lastname);
    await page.getByRole('option', { name: student.name_lastname }).first().click();
    await page.getByRole('button', { name: 'Filtrele' }).click();
    await page.waitForFunction((id) => location.hash.includes(`student=${id}`), student.id);
    const scores = page.getByRole('figure', { name: 'Puan Grafiği' });
    await expect.poll(() => scores.locator('.recharts-line-dot').count()).toBe(2);
    const nets = page.getByRole('figure', { name: 'Net Değerleri Grafiği' });
    // Türkçe, Matematik and the total, one dot per exam each.
    await expect.poll(() => nets.locator('.recharts-line-dot').count()).toBe(6);
    await page.getByRole('heading', { name: 'Deneme 1' }).waitFor();
    await page.getByRole('heading', { name: 'Deneme 2' }).waitFor();

    const [download] = await Promise.all([
      page.waitForEvent('download'),
      page.getByRole('button', { name: 'Rapor İndir' }).click(),
    ]);
    expect(download.suggestedFilename()).toBe(`${ascii(student.name_lastname)}_sinav_raporu.pdf`);
    await page.getByText('Rapor başarıyla oluşturuldu').waitFor();
    const file = await saved(download);
    const text = pdfText(file);
    expect(text).toContain('Ogrenci Sinav Analiz Raporu');
    expect(text).toContain(`Ogrenci: ${ascii(student.name_lastname)}`);
    expect(text).toMatch(/Deneme 1 - \d\d\.\d\d\.\d{4}/);
    expect(text).toMatch(/PUAN: \d+\.\d\d/);
    expect(text).not.toMatch(/[çğıöşüÇĞİÖŞÜ]/);
    expect(pdfPages(file)).toBeGreaterThanOrEqual(1);
  });

  it('opens a sheet report from the history, prints it and saves it as PDF', async () => {
    await page
      .getByRole('region', { name: 'Deneme 1' })
      .or(page.locator('[aria-label="Deneme 1"]'))
      .getByRole('link', { name: 'Sınav raporunu aç' })
      .click();
    await page.waitForURL(/#\/general-exam\/optical\/exam-detail\/report\/\d+$/);
    const ranking = page.getByLabel('Sıralama');
    await expect.poll(() => ranking.textContent()).toBe("1'inci sıradasınız");
    await page.getByText(student.name_lastname).first().waitFor();
    await page.getByRole('table', { name: 'Cevap Anahtarı' }).waitFor();

    await page.evaluate(() => ((window as unknown as { __printed: string[] }).__printed = []));
    await page.getByRole('button', { name: 'Yazdır' }).click();
    await expect
      .poll(() => page.evaluate(() => (window as unknown as { __printed?: string[] }).__printed ?? []))
      .toEqual([
        expect.stringMatching(
          new RegExp(`Öğrenci Sınav Değerlendirme Raporu[\\s\\S]*${student.name_lastname}`),
        ),
      ]);

    const [download] = await Promise.all([
      page.waitForEvent('download'),
      page.getByRole('button', { name: 'PDF İndir' }).click(),
    ]);
    expect(download.suggestedFilename()).toBe(`${student.name_lastname} Sınav Raporu.pdf`);
    const file = await saved(download);
    const text = pdfText(file);
    expect(text).toContain(ascii(student.name_lastname));
    expect(text).toMatch(/1\s*'inci\s+siradasiniz/);
    expect(text).toContain('Sinav Bilgileri');
    expect(pdfPages(file)).toBeGreaterThanOrEqual(1);

    // Every report of the branch in one PDF: both students of Deneme 1, each from a new block.
    const [branch] = await Promise.all([
      page.waitForEvent('download'),
      page.getByRole('button', { name: 'Şubenin Tüm Raporları (PDF)' }).click(),
    ]);
    expect(branch.suggestedFilename()).toMatch(/ Sınav Raporları\.pdf$/);
    const all = pdfText(await saved(branch));
    expect(all).toContain(ascii(student.name_lastname));
    expect(all).toContain(ascii(classmate.name_lastname));
    expect(all.match(/Ogrenci Sinav Degerlendirme Raporu/g)).toHaveLength(2);
  });

  it("shows a student's report failing to load as an error with a retry, not as no results", async () => {
    await page.route('**/omr/exams/report?*', (route) => route.fulfill({ status: 503, body: '' }));
    try {
      await page.goto(env.url(`/general-exam/optical/exams/report?student=${student.id}`));
      await page.reload();
      await page.getByText('Bir şeyler ters gitti.').waitFor();
      expect(await page.getByText('Bu öğrencinin henüz sınav sonucu bulunmuyor.').count()).toBe(0);
    } finally {
      await page.unroute('**/omr/exams/report?*');
    }
    await page.getByRole('button', { name: 'Tekrar Dene' }).click();
    await page.getByRole('heading', { name: 'Deneme 1' }).waitFor();
  });

  it('shows the practice exams failing to load as an error with a retry, not as none found', async () => {
    await page.route('**/omr/exams/essays/list?*', (route) => route.fulfill({ status: 503, body: '' }));
    try {
      await page.goto(env.url('/general-exam/optical/essays'));
      await page.reload();
      await page.getByText('Bir şeyler ters gitti.').waitFor();
      expect(await page.getByText('Herhangi bir deneme bulunamadı.').count()).toBe(0);
    } finally {
      await page.unroute('**/omr/exams/essays/list?*');
    }
    await page.getByRole('button', { name: 'Tekrar Dene' }).click();
    await page.getByRole('tree', { name: 'Denemeler' }).waitFor();
  });

  it('lists the practice-exam folders that have files and finds them by name', async () => {
    await page.goto(env.url('/general-exam/optical/essays'));
    await waitForPath(page, '/general-exam/optical/essays');
    const tree = page.getByRole('tree', { name: 'Denemeler' });
    await tree.getByRole('button', { name: 'LGS Deneme Sınavları' }).waitFor();
    expect(await tree.getByText('AYT Deneme Sınavları').count()).toBe(0);
    expect(await tree.getByText('LGS Deneme 1.pdf').count()).toBe(0);
    await tree.getByRole('button', { name: 'LGS Deneme Sınavları' }).click();
    await tree.getByRole('button', { name: 'LGS Deneme 1.pdf' }).waitFor();
    await page.getByRole('searchbox', { name: 'Deneme ara' }).fill('tyt');
    await expect.poll(() => tree.getByRole('button', { name: 'LGS Deneme Sınavları' }).count()).toBe(0);
    await tree.getByRole('button', { name: 'TYT Deneme Sınavları' }).click();
    const [popup] = await Promise.all([
      page.context().waitForEvent('page'),
      tree.getByRole('button', { name: 'TYT Deneme 1.pdf' }).click(),
    ]);
    expect(popup.url()).toMatch(/^https:\/\/127\.0\.0\.1:\d+\/uploads\/\d+\/[\w-]+\.pdf$/);
    await popup.close();
    await page.getByRole('searchbox', { name: 'Deneme ara' }).fill('yok böyle bir deneme');
    await page.getByText('Herhangi bir deneme bulunamadı.').waitFor();
  });
});
