import { describe, expect, it } from 'vitest';
import {
  allCount,
  changeRecipientType,
  creditAmount,
  hasCredit,
  isConfigured,
  pageAllSelected,
  previewMessage,
  reportDateText,
  reportTotals,
  selectedCount,
  statusTone,
  toggleStudent,
  togglePage,
  type RecipientStudent,
  type RecipientType,
} from './sms';

const student: RecipientStudent = {
  id: 7,
  name_lastname: 'Elif Naz Kaya',
  identity: '10000000146',
  phone: '5321112233',
  classes: { name: '9-B' },
  parent_name_lastname: 'Ayşe Kaya',
  parent_phone: '5554443322',
};
// Local 21 December 2026, 09:05.
const now = new Date(2026, 11, 21, 9, 5);

describe('sms: settings and credit', () => {
  it.each([
    [{ id: 3 }, true],
    [{ id: '3' }, true],
    [{ id: 0 }, false],
    [{ id: '' }, false],
    [{ id: null }, false],
    [{}, false],
    [[], false],
    [null, false],
    ['', false],
  ])('settings %j configured: %s', (settings, configured) => {
    expect(isConfigured(settings)).toBe(configured);
  });

  it.each([
    [250, 250, true],
    ['250', 250, true],
    ['0', 0, false],
    [0, 0, false],
    ['', 0, false],
    [undefined, 0, false],
    ['abc', 0, false],
  ])('credit %j reads %d (usable: %s)', (credit, amount, usable) => {
    expect(creditAmount(credit)).toBe(amount);
    expect(hasCredit(credit)).toBe(usable);
  });
});

describe('sms: preview of the codes', () => {
  it.each([
    ['{AD_SOYAD}', 'Elif Naz Kaya'],
    ['{AD} {SOYAD}', 'Elif Naz'],
    ['{TC} {TELEFON}', '10000000146 5321112233'],
    ['{SINIF}', '9-B'],
    ['{VELI_ADI} {VELI_TELEFON}', 'Ayşe Kaya 5554443322'],
    ['{TARIH} {SAAT}', '21.12.2026 09:05'],
    ['{AD}, {AD}!', 'Elif, Elif!'],
    ['{AD_SOYAD}/{AD}', 'Elif Naz Kaya/Elif'],
    ['{BILINMEYEN}', '{BILINMEYEN}'],
  ])('%s reads %s for the first student', (message, expected) => {
    expect(previewMessage(message, student, now)).toBe(expected);
  });

  it('shows the examples for missing, empty and 0 values', () => {
    const sparse: RecipientStudent = {
      id: 1,
      name_lastname: 'Can',
      identity: '',
      phone: null,
      classes: null,
    };
    expect(previewMessage('{AD}|{SOYAD}|{TC}|{TELEFON}|{SINIF}|{VELI_ADI}|{VELI_TELEFON}', sparse, now)).toBe(
      'Can|Yılmaz|12345678901|555 123 4567|9-A|Mehmet Yılmaz|555 987 6543',
    );
    expect(previewMessage('{TC}', { id: 2, identity: 0 as unknown as string }, now)).toBe('12345678901');
  });

  it('leaves the message as it is without a student', () => {
    expect(previewMessage('Merhaba {AD_SOYAD}', undefined, now)).toBe('Merhaba {AD_SOYAD}');
  });
});

describe('sms: recipient counts', () => {
  it.each([
    ['students', 35, 35],
    ['parents', 35, 35],
    ['both', 35, 70],
    ['both', 0, 0],
  ] as const)('all %s of %d students: %d', (type, total, expected) => {
    expect(allCount(total, type)).toBe(expected);
  });

  it.each([
    ['students', [1, 2, 3], [], 3],
    ['parents', [1, 2, 3], [1, 2, 3], 3],
    ['both', [1, 2, 3], [1, 2, 3], 6],
    ['both', [1, 2], [1], 3],
  ] as const)('selected %s: %d', (type, students, parents, expected) => {
    expect(
      selectedCount({ recipient_type: type, student_ids: [...students], parent_ids: [...parents] }),
    ).toBe(expected);
  });
});

describe('sms: selection mirrors the parents', () => {
  const state = (type: RecipientType, students: number[], parents: number[]) => ({
    recipient_type: type,
    student_ids: students,
    parent_ids: parents,
  });

  it.each([
    ['students', 'tick', state('students', [1], []), 2, { student_ids: [1, 2], parent_ids: [] }],
    ['parents', 'tick', state('parents', [1], [1]), 2, { student_ids: [1, 2], parent_ids: [1, 2] }],
    ['both', 'tick', state('both', [1], [1]), 2, { student_ids: [1, 2], parent_ids: [1, 2] }],
    ['both', 'tick again', state('both', [1, 2], [1, 2]), 2, { student_ids: [1, 2], parent_ids: [1, 2] }],
    ['both', 'untick', state('both', [1, 2], [1, 2]), 1, { student_ids: [2], parent_ids: [2] }],
    ['students', 'untick', state('students', [1, 2], []), 2, { student_ids: [1], parent_ids: [] }],
  ] as const)('%s: %s', (_type, action, before, id, after) => {
    const ticked = action.startsWith('tick');
    expect(
      toggleStudent(
        { ...before, student_ids: [...before.student_ids], parent_ids: [...before.parent_ids] },
        id,
        ticked,
      ),
    ).toEqual(after);
  });

  it('"Tümünü Seç" adds the page in order after the earlier choices, and removes only the page', () => {
    const page = [4, 5, 6];
    expect(togglePage(state('parents', [9, 5], [9, 5]), page, true)).toEqual({
      student_ids: [9, 5, 4, 6],
      parent_ids: [9, 5, 4, 6],
    });
    expect(togglePage(state('students', [9], []), page, true)).toEqual({
      student_ids: [9, 4, 5, 6],
      parent_ids: [],
    });
    expect(togglePage(state('both', [9, 4, 5, 6], [9, 4, 5, 6]), page, false)).toEqual({
      student_ids: [9],
      parent_ids: [9],
    });
    expect(pageAllSelected([9, 4, 5, 6], page)).toBe(true);
    expect(pageAllSelected([4, 5], page)).toBe(false);
    expect(pageAllSelected([4], [])).toBe(false);
  });

  it('a new recipient type empties or copies the parents', () => {
    const both = state('both', [1, 2], [1, 2]);
    const students = changeRecipientType(both, 'students');
    expect(students).toEqual({ recipient_type: 'students', student_ids: [1, 2], parent_ids: [] });
    expect(changeRecipientType(students, 'parents')).toEqual({
      recipient_type: 'parents',
      student_ids: [1, 2],
      parent_ids: [1, 2],
    });
  });
});

describe('sms: reports', () => {
  it.each([
    ['05.03.2025', '05.03.2025 00:00'],
    ['5.3.2025 14:07', '05.03.2025 14:07'],
    ['05/03/2025 09:30:12', '05.03.2025 09:30'],
    ['05-03-2025T23:59', '05.03.2025 23:59'],
    ['31.02.2025', ''],
    ['2025-03-05', ''],
    ['dün', ''],
    ['', ''],
    [undefined, ''],
  ])('the provider date %j shows %j', (text, shown) => {
    expect(reportDateText(text)).toBe(shown);
  });

  it('sums the statistic cards, a non-number counting 0', () => {
    expect(
      reportTotals([
        { adet: 10, basarili: '8', basarisiz: 2, kredi: 10, iade: '1.5' },
        { adet: '3', basarili: 'yok', basarisiz: undefined, kredi: '2.25', iade: 0 },
      ]),
    ).toEqual({ packages: 2, total: 13, succeeded: 8, failed: 2, credit: '12.3', refunded: '1.5' });
    expect(reportTotals([])).toEqual({
      packages: 0,
      total: 0,
      succeeded: 0,
      failed: 0,
      credit: '0.0',
      refunded: '0.0',
    });
  });

  it.each([
    ['Gönderildi', 'success'],
    ['Bekliyor', 'warning'],
    ['Başarısız', 'danger'],
    ['İptal', 'neutral'],
    [undefined, 'neutral'],
  ])('status %j is a %s badge', (status, tone) => {
    expect(statusTone(status)).toBe(tone);
  });
});
