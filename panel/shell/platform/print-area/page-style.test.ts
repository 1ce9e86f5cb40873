import { describe, expect, it } from 'vitest';
import { printAreaPageStyle } from './page-style';

describe('printAreaPageStyle', () => {
  it.each([
    [{}, '@page { size: auto; margin: 0mm; }'],
    [{ landscape: true }, '@page { size: A4 landscape; margin: 0mm; }'],
    [{ marginMm: 12 }, '@page { size: auto; margin: 12mm; }'],
    [{ marginMm: -5, landscape: true }, '@page { size: A4 landscape; margin: 0mm; }'],
    [{ marginMm: Number.NaN }, '@page { size: auto; margin: 0mm; }'],
  ])('%j starts with %s', (options, rule) => {
    const style = printAreaPageStyle(options);
    expect(style.split('\n')[0]).toBe(rule);
    expect(style).toMatch(
      /html, body \{ height: auto !important; background: #fff !important;.*print-color-adjust: exact;/,
    );
  });
});
