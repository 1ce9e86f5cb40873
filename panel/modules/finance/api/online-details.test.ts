import { describe, expect, it } from 'vitest';
import { cardTypeText, fraudText, liraText, parseCardResult } from './online-details';

describe('the card result of an online payment', () => {
  it.each([
    ['a result object', '{"status":"success","fraudStatus":1}', { status: 'success', fraudStatus: 1 }],
    ['cut short', '{"status": "success", "binNumber": 454359', null],
    ['an array', '[1]', null],
    ['a bare value', '"success"', null],
    ['absent', undefined, null],
  ])('%s', (_name, text, expected) => {
    expect(parseCardResult(text)).toEqual(expected);
  });

  it.each([
    [1, 'Düşük Fraud İhtimalli İşlem'],
    [0, 'Orta Fraud İhtimalli İşlem (Bilgilendirme bekleniyor)'],
    [-1, 'Riskli Fraud İhtimalli İşlem'],
    ['1', ''],
    [undefined, ''],
  ])('fraud grade %s', (grade, text) => {
    expect(fraudText(grade)).toBe(text);
  });

  it('names the card type and writes amounts with TL', () => {
    expect([cardTypeText('CREDIT_CARD'), cardTypeText('DEBIT_CARD'), cardTypeText(undefined)]).toEqual([
      'Kredi Kartı',
      'Banka Kartı',
      'Banka Kartı',
    ]);
    expect([liraText(1234.5), liraText('25'), liraText('yok')]).toEqual(['1.234,50 TL', '25,00 TL', '']);
  });
});
