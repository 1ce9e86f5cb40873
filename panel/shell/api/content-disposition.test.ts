import { describe, expect, it } from 'vitest';
import { fileNameFromContentDisposition } from './content-disposition';

describe('fileNameFromContentDisposition', () => {
  it.each([
    [`attachment; filename*=UTF-8''%C3%B6deme%20listesi.xlsx; filename=x.xlsx`, 'ödeme listesi.xlsx'],
    [`attachment; filename="x.xlsx"; filename*="UTF-8''%C3%A7izelge.pdf"`, 'çizelge.pdf'],
    ['attachment; filename=../../a.xlsx', 'a.xlsx'],
    ['attachment; filename="..\\\\dir\\\\b.csv"', 'b.csv'],
    ['attachment; filename="say \\"hi\\".txt"', 'say "hi".txt'],
    [`attachment; filename*=UTF-8''%E0%A4%A; filename=fallback.xlsx`, 'fallback.xlsx'],
    ['attachment; filename="a\u0001b\u007f.txt"', 'ab.txt'],
    ['attachment; filename="dir/"', undefined],
    ['attachment', undefined],
    [undefined, undefined],
  ])('%s → %s', (header, expected) => {
    expect(fileNameFromContentDisposition(header)).toBe(expected);
  });
});
