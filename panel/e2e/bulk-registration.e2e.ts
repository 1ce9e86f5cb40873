import { execFileSync } from 'node:child_process';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { callApi, startAuthEnvironment, type AuthEnvironment } from './auth-fixture';
import { ADMIN, apiSignIn, signedInPage } from './frame-fixture';

const HEADERS = [
  'TC Kimlik No',
  'Ad Soyad',
  'Doğum Tarihi',
  'Email Adresi',
  'Telefon Numarası',
  'Sınıfı',
  'Şube',
  'Veli TC Kimlik No',
  'Veli Adı Soyadı',
  'Adres',
  'Veli Telefon Numarası',
  'Veli Email',
  'Dönem',
  'Kayıt Ücreti',
  'Ödeme Yöntemi',
  'Taksit Sayısı',
  'Bildirim İzinleri',
  'Not',
];

function student(identity: string, name: string) {
  return [
    identity,
    name,
    '10.10.2012',
    'ogrenci@example.com',
    '0546 555 55 55',
    '9. Sınıf',
    '9-A',
    '10000000078',
    'Fatma Işık',
    'Çamlık Mah.',
    '5465555556',
    'veli@example.com',
    '2025-2026 Eğitim Öğretim Yılı',
    '25000',
    'Havale/EFT',
    '3',
    'true',
    '',
  ];
}

/** Writes a workbook with openpyxl, as another program would. */
function workbook(dir: string, rows: string[][]): string {
  const file = join(dir, 'ogrenciler.xlsx');
  const script = `
import json, sys, openpyxl
wb = openpyxl.Workbook(); ws = wb.active; ws.title = "Öğrenciler"
for row in json.loads(sys.argv[2]): ws.append(row)
wb.save(sys.argv[1])`;
  execFileSync('/usr/bin/python3', ['-c', script, file, JSON.stringify(rows)]);
  return file;
}

describe('bulk registration import', () => {
  let env: AuthEnvironment;
  const dir = mkdtempSync(join(tmpdir(), 'kelvora-bulk-'));
  beforeAll(async () => {
    env = await startAuthEnvironment();
  });
  afterAll(async () => {
    await env?.close();
  });

  it('downloads the template with the expected columns', async () => {
    const page = await signedInPage(env, ADMIN);
    await page.goto(env.url('/bulk-transactions/registration'));
    const download = page.waitForEvent('download');
    await page.getByRole('button', { name: 'Şablon İndir' }).click();
    const saved = join(dir, (await download).suggestedFilename());
    await (await download).saveAs(saved);
    expect(saved).toMatch(/toplu_ogrenci_islemleri.*\.xlsx$/);
    const header = execFileSync(
      '/usr/bin/python3',
      [
        '-c',
        'import json,sys,openpyxl; ws=openpyxl.load_workbook(sys.argv[1]).active; print(json.dumps([c.value for c in ws[1]]))',
        saved,
      ],
      { encoding: 'utf8' },
    );
    expect(JSON.parse(header)).toEqual([...HEADERS.slice(0, 1), 'Adı Soyadı', ...HEADERS.slice(2)]);
  });

  it('imports students from a spreadsheet into the services and the history', async () => {
    const stamp = String(Date.now() % 1_000_000_000).padStart(9, '0');
    const ids = [`91${stamp}`, `92${stamp}`, `93${stamp}`];
    const file = workbook(dir, [
      HEADERS,
      student(ids[0]!, 'Ayşe Işık'),
      student(ids[1]!, 'Ömer Güneş'),
      student(ids[2]!, ''),
    ]);

    const page = await signedInPage(env, ADMIN);
    await page.goto(env.url('/bulk-transactions/registration'));
    await page.getByRole('button', { name: 'Toplu İşlem', exact: true }).click();
    const dialog = page.getByRole('dialog');
    await dialog.getByText('Öğrenci Verilerini Yükle').waitFor();
    await dialog.locator('input[type=file]').setInputFiles(file);

    // One sheet: reading moves on to the header row by itself.
    await dialog.getByRole('heading', { name: 'Başlık satırını seçin' }).waitFor();
    await dialog.getByRole('button', { name: 'İleri' }).click();
    await dialog.getByRole('heading', { name: 'Sütunları Eşleştir' }).waitFor();
    await expect
      .poll(() => dialog.getByRole('combobox', { name: 'Ad Soyad: Sütun seç...' }).inputValue())
      .toBe('name_lastname');
    await dialog.getByRole('button', { name: 'İleri' }).click();

    await dialog.getByRole('heading', { name: 'Verileri doğrula' }).waitFor();
    const grid = dialog.getByRole('table', { name: 'Verileri doğrula' });
    await expect.poll(() => grid.locator('tbody tr').count()).toBe(3);
    await dialog.getByRole('switch', { name: 'Yalnızca hatalı satırları göster' }).check();
    await expect.poll(() => grid.locator('tbody tr').count()).toBe(1);
    await expect.poll(() => grid.locator('td[title="Adı soyadı bilgisi zorunlu"]').count()).toBe(1);

    await dialog.getByRole('button', { name: 'Onayla' }).click();
    const confirm = page.getByRole('alertdialog');
    await confirm.getByText('Hatalar algılandı').waitFor();
    await confirm.getByRole('button', { name: 'Gönder' }).click();
    await dialog.waitFor({ state: 'detached' });

    const history = page.getByRole('table', { name: 'Toplu Öğrenci İşlemleri' });
    const first = history.locator('tbody tr').first();
    await expect.poll(() => first.innerText()).toMatch(/Öğrenci Kaydı\s+2\s+1\s+3\s+Tamamlandı/);

    const { token, user } = await apiSignIn(env, ADMIN);
    const list = await callApi<{ results: { identity: string; name_lastname: string }[] }>(
      env.services,
      'GET',
      `/registration/certain/list?id=${user.company_id}&page=1&limit=50&sortBy=desc`,
      undefined,
      token,
    );
    const found = list.body.results
      .filter((r) => ids.includes(r.identity))
      .map((r) => r.name_lastname)
      .sort();
    expect(found).toEqual(['Ayşe Işık', 'Ömer Güneş']);
  });

  it('asks before closing and keeps the dialog when the user cancels', async () => {
    const page = await signedInPage(env, ADMIN);
    await page.goto(env.url('/bulk-transactions/registration'));
    await page.getByRole('button', { name: 'Toplu İşlem', exact: true }).click();
    const dialog = page.getByRole('dialog');
    await dialog.getByRole('button', { name: 'İleri' }).click();
    await dialog.getByText('Lütfen bir dosya seçin.').waitFor();
    await page.keyboard.press('Escape');
    const confirm = page.getByRole('alertdialog');
    await confirm.getByText('İçe Aktarma Akışını Kapat').waitFor();
    await confirm.getByRole('button', { name: 'İptal' }).click();
    await dialog.getByText('Öğrenci Verilerini Yükle').waitFor();
    await page.keyboard.press('Escape');
    await page.getByRole('alertdialog').getByRole('button', { name: 'Akışı Kapat' }).click();
    await dialog.waitFor({ state: 'detached' });
  });
});
