import { describe, expect, it } from 'vitest';
import {
  analysisSections,
  childFolder,
  detailRows,
  folderSegments,
  isDetailTab,
  paidPercent,
  participationDays,
} from './registration-detail';
import { invoiceStatus } from './student-invoices';

describe('registration-detail: paidPercent', () => {
  it.each([
    [500, 2000, '25.00%'],
    [500, 0, '0.00%'],
    [0, 2000, '0.00%'],
    [undefined, 2000, '0.00%'],
    [500, undefined, '0.00%'],
    [1, 3, '33.33%'],
    [2, 3, '66.67%'],
    [2000, 2000, '100.00%'],
  ])('%j of %j: %s', (paid, fee, shown) => {
    expect(paidPercent(paid, fee)).toBe(shown);
  });
});

describe('registration-detail: detailRows', () => {
  const phone = (value: unknown) => (value ? `(${String(value)})` : '');

  it('hides empty optional rows and always shows the student rows', () => {
    const labels = detailRows({ id: 1, name_lastname: 'Ali' }, phone).map((row) => row.label);
    expect(labels).toEqual([
      'Adı Soyadı',
      'T.C. Kimlik Numarası',
      'Öğrenci İletişim Numarası',
      'Öğrenci Email Adresi',
      'Doğum Tarihi',
      'Adres',
    ]);
  });

  it('writes the payment day and leaves the first instalment date and phone display out of the printout', () => {
    const record = { id: 1, monthly_date: 15, first_installment_date: '2026-10-15', phone: '5321234567' };
    const screen = detailRows(record, phone);
    expect(screen).toContainEqual({ label: 'Düzenli Ödeme Günü', value: 'Her Ayın 15. Günü' });
    expect(screen).toContainEqual({ label: 'İlk Taksit Ödeme Tarihi', value: '15.10.2026' });
    expect(screen).toContainEqual({ label: 'Öğrenci İletişim Numarası', value: '(5321234567)' });
    const printed = detailRows(record, phone, true);
    expect(printed.map((row) => row.label)).not.toContain('İlk Taksit Ödeme Tarihi');
    expect(printed).toContainEqual({ label: 'Öğrenci İletişim Numarası', value: '5321234567' });
  });
});

describe('registration-detail: tabs, days and folders', () => {
  it.each([
    ['notes', false, true],
    ['packages', false, false],
    ['packages', true, true],
    ['unknown', true, false],
    [undefined, false, false],
  ])('%j (academy %s) is a tab: %s', (name, academy, known) => {
    expect(isDetailTab(name, academy)).toBe(known);
  });

  it('keeps only weekdays 1 to 7 of the first element', () => {
    expect(participationDays([{ days: [0, 1, 3, 8, 7] }, { days: [2] }])).toEqual([1, 3, 7]);
    expect(participationDays([])).toEqual([]);
    expect(participationDays(null)).toEqual([]);
  });

  it('splits and extends folder paths', () => {
    expect(folderSegments('/Belgeler//2026/')).toEqual(['Belgeler', '2026']);
    expect(childFolder('', 'Belgeler')).toBe('Belgeler');
    expect(childFolder('Belgeler', '2026')).toBe('Belgeler/2026');
  });
});

describe('registration-detail: analysisSections', () => {
  it('makes one section per numbered heading with its bullet', () => {
    const text = '1. Güçlü Yönler:\n- Matematikte istikrarlı\n2. Gelişim Alanları:\n- Fen netleri düşük';
    expect(analysisSections(text)).toEqual([
      { title: 'Güçlü Yönler', bullets: ['Matematikte istikrarlı'], paragraphs: [] },
      { title: 'Gelişim Alanları', bullets: ['Fen netleri düşük'], paragraphs: [] },
    ]);
  });

  it('keeps other lines as paragraphs and drops empty pieces', () => {
    expect(analysisSections('\n1. Özet\n\nGenel durum iyi.\n  - devam\n')).toEqual([
      { title: 'Özet', bullets: ['devam'], paragraphs: ['Genel durum iyi.'] },
    ]);
    expect(analysisSections('')).toEqual([]);
  });
});

describe('invoices-tab: invoiceStatus', () => {
  it.each([
    [{ source: 'upload', approvalStatus: 'Onaylandı' }, 'Yüklenen Dosya'],
    [{ not_found: true, approvalStatus: 'Onaylandı' }, "GİB'de Bulunamadı"],
    [{ approvalStatus: 'Onaylandı' }, 'İmzalı'],
    [{ approvalStatus: 'Onaylanmadı' }, 'Taslak'],
    [{ approvalStatus: 'Silinmiş' }, 'Silinmiş'],
    [{ approvalStatus: 'İptal' }, 'İptal'],
    [{}, 'Bilinmiyor'],
  ])('%j: %s', (row, text) => {
    expect(invoiceStatus(row)).toBe(text);
  });
});
