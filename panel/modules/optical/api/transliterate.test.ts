import { describe, expect, it } from 'vitest';
import { asciiTurkish, historyFileName, sheetReportFileName } from './transliterate';

describe('asciiTurkish', () => {
  it.each([
    ['Öğrenci Sınav Analiz Raporu', 'Ogrenci Sinav Analiz Raporu'],
    ['NET DEĞERLERİ GRAFİĞİ', 'NET DEGERLERI GRAFIGI'],
    ['çÇğĞıİöÖşŞüÜ', 'cCgGiIoOsSuU'],
    ['Türkçe - 21.12.2026', 'Turkce - 21.12.2026'],
    ['Âşık Kâmil', 'Âsik Kâmil'],
  ])('%s → %s', (text, ascii) => {
    expect(asciiTurkish(text)).toBe(ascii);
  });
});

describe('report file names', () => {
  it('a history is named by the transliterated student name', () => {
    expect(historyFileName('Ayşe Yılmaz')).toBe('Ayse Yilmaz_sinav_raporu.pdf');
    expect(historyFileName(' Çağrı Öztürk ')).toBe('Cagri Ozturk_sinav_raporu.pdf');
  });
  it('a sheet report keeps the Turkish name, or says "Öğrenci"', () => {
    expect(sheetReportFileName('Ayşe Yılmaz')).toBe('Ayşe Yılmaz Sınav Raporu.pdf');
    expect(sheetReportFileName(null)).toBe('Öğrenci Sınav Raporu.pdf');
    expect(sheetReportFileName('  ')).toBe('Öğrenci Sınav Raporu.pdf');
  });
});
