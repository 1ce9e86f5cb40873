import { describe, expect, it } from 'vitest';
import { pageCount, pagerItems, pageSizeChoices } from './pager-items';
import { phoneDisplay } from './phone-display';
import { column } from './columns';
import { actionsCellWidth } from './row-actions';
import { distributeWidths, headerWidth, keptColumns } from './widths';

describe('pagerItems', () => {
  it.each([
    [1, 7, '1 2 3 4 5 6 7'],
    [4, 8, '1 2 3 4 5 … 8'],
    [5, 8, '1 … 4 5 6 7 8'],
    [1, 10, '1 2 3 4 5 … 10'],
    [5, 10, '1 … 4 5 6 … 10'],
    [9, 10, '1 … 6 7 8 9 10'],
    [10, 10, '1 … 6 7 8 9 10'],
    [1, 1, '1'],
  ])('page %i of %i', (page, count, expected) => {
    expect(
      pagerItems(page, count)
        .map((item) => (item === 'gap' ? '…' : item))
        .join(' '),
    ).toBe(expected);
  });
});

describe('pageCount and sizes', () => {
  it('falls back to the total when the envelope counts no pages', () => {
    expect(pageCount(0, 25, 10)).toBe(3);
    expect(pageCount(4, 25, 10)).toBe(4);
    expect(pageCount(0, 0, 10)).toBe(1);
  });

  it('adds the current size to the offered ones, ascending', () => {
    expect(pageSizeChoices([5, 10, 20, 50, 100], 15)).toEqual([5, 10, 15, 20, 50, 100]);
    expect(pageSizeChoices([5, 10], 10)).toEqual([5, 10]);
  });
});

describe('headerWidth', () => {
  it.each([
    ['', 36],
    ['İşlemler', 36 + Math.ceil(5 + 7.2 + 5 + 7.2 + 10.2 + 5 + 7.2 + 5)],
    ['Adı Soyadı', 36 + Math.ceil(8.8 + 7.2 + 5 + 3.8 + 8.8 + 7.2 + 7.2 + 7.2 + 7.2 + 5)],
    ['TC (No)', 36 + Math.ceil(8.8 + 8.8 + 3.8 + 4.4 + 8.8 + 7.2 + 4.4)],
    ['MÖ 12', 36 + Math.ceil(10.2 + 10.2 + 3.8 + 8.8 + 8.8)],
  ])('%s', (text, expected) => {
    expect(headerWidth(text)).toBe(expected);
  });
});

describe('distributeWidths', () => {
  const columns = [
    { preferred: 200, min: 100 },
    { preferred: 150, min: 150 },
    { preferred: 110, min: 110 },
  ];

  it.each([
    ['keeps the preferred widths when they fit', 500, [200, 150, 110], false],
    ['shrinks towards the minimums in proportion', 410, [150, 150, 110], false],
    ['rounds each share down', 385, [125, 150, 110], false],
    ['scrolls when even the minimums do not fit', 300, [200, 150, 110], true],
  ])('%s', (_name, available, widths, scrolls) => {
    expect(distributeWidths(columns, available)).toEqual({ widths, scrolls });
  });
});

describe('phoneDisplay', () => {
  it.each([
    ['5465555555', '(546) 555-5555'],
    ['0546 555 55 55', '(546) 555-5555'],
    ['+90 (546) 555-55-55', '(546) 555-5555'],
    ['905465555555', '(546) 555-5555'],
    ['+1 555 1234', '+1 555 1234'],
    ['0212', '0212'],
    ['dahili 12', 'dahili 12'],
    [null, ''],
  ])('%s', (input, expected) => {
    expect(phoneDisplay(input)).toBe(expected);
  });
});

describe('keptColumns', () => {
  it.each<[string, number[], number, number, number]>([
    ['everything fits at the minimums', [100, 100, 100], 110, 410, 3],
    ['the last column moves to the detail, which needs its toggle', [100, 100, 100], 110, 409, 2],
    ['several move, the toggle counted once', [100, 100, 100, 100], 0, 240, 2],
    ['the first column always stays', [300, 100], 110, 200, 1],
    ['not measured yet: nothing moves', [500, 500], 0, 0, 2],
  ])('%s', (_, mins, reserved, available, kept) => {
    expect(keptColumns(mins, reserved, available)).toBe(kept);
  });
});

describe('actionsCellWidth', () => {
  const row = { id: 1 };
  const allowed = new Set(['ROLE_APPLICATIONS_DELETE']);
  it('fits the widest set of buttons on the page, a menu for three or more', () => {
    const two = [
      { key: 'convert', label: 'Kesin Kayıt', onSelect: () => {} },
      { key: 'delete', label: 'Sil', tone: 'destructive' as const, onSelect: () => {} },
    ];
    const wide = actionsCellWidth(two, [row], allowed, 32);
    // Two labelled buttons are wider than the default column they used to spill out of.
    expect(wide).toBeGreaterThan(110);
    const forbidden = actionsCellWidth(
      [two[0]!, { ...two[1]!, permission: 'ROLE_APPLICATIONS_DELETE' }],
      [row],
      new Set(),
      32,
    );
    expect(forbidden).toBeLessThan(wide);
    const menu = actionsCellWidth(
      [...two, { key: 'edit', label: 'Düzenle', onSelect: () => {} }],
      [row],
      allowed,
      32,
    );
    expect(menu).toBeLessThan(wide);
    expect(actionsCellWidth(two, [], allowed, 32)).toBe(32);
  });

  it('puts two long-labelled actions into the menu, as the cell then shows them', () => {
    const long = [
      { key: 'edit', label: 'Güncelle', onSelect: () => {} },
      { key: 'password', label: 'Şifre Belirleme Bağlantısı Gönder', onSelect: () => {} },
    ];
    const menu = actionsCellWidth(
      [...long, { key: 'x', label: 'Sil', onSelect: () => {} }],
      [row],
      allowed,
      32,
    );
    expect(actionsCellWidth(long, [row], allowed, 32)).toBe(menu);
  });
});

describe('column factories', () => {
  it('shows a record number as it is and an amount grouped', () => {
    const row = { id: 1013 };
    expect(column.recordNo<typeof row>('id', 'No.').cell(row, 0)).toBe('1013');
    expect(column.number<typeof row>('id', 'Adet').cell(row, 0)).toBe('1.013');
  });
});
