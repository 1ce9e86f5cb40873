import { describe, expect, it } from 'vitest';
import { apiPath } from './api-path';
import { exportFileName } from './export-file-name';
import { buildFormData } from './form-data';

describe('apiPath', () => {
  it.each([
    [{ id: 'a/b' }, '/x/a%2Fb'],
    [{ id: 7 }, '/x/7'],
  ])('%j', (values, expected) => {
    expect(apiPath('/x/:id', values)).toBe(expected);
  });

  it.each([[{ id: '' }], [{}], [{ id: Number.NaN }], [{ id: null }]])('throws for %j', (values) => {
    expect(() => apiPath('/x/:id', values)).toThrow(
      "apiPath: '/x/:id' yolu için ':id' parametresi eksik ya da geçersiz.",
    );
  });
});

describe('exportFileName', () => {
  it('stamps the base with the UTC moment', () => {
    expect(exportFileName('rapor', new Date(Date.UTC(2024, 4, 1, 9, 30, 0)))).toBe(
      'rapor_01052024_093000.xlsx',
    );
  });
});

describe('buildFormData', () => {
  it('adds array elements under one name, files as files and skips nil only when asked', () => {
    const file = new Blob(['x'], { type: 'image/png' });
    const form = buildFormData([
      { name: 'images', value: [file, file] },
      { name: 'note', value: null },
      { name: 'gone', value: undefined, skipNil: true },
      { name: 'ids', value: [1, null, 2], skipNil: true },
      { name: 'count', value: 3 },
    ]);
    expect(form.getAll('images')).toHaveLength(2);
    expect(form.getAll('images')[0]).toBeInstanceOf(Blob);
    expect(form.get('note')).toBe('null');
    expect(form.has('gone')).toBe(false);
    expect(form.getAll('ids')).toEqual(['1', '2']);
    expect(form.get('count')).toBe('3');
  });
});
