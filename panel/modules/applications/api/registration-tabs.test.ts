import { describe, expect, it } from 'vitest';
import { pickerValue, readTab, switchTabSearch } from './registration-tabs';

describe('registration-tabs: readTab', () => {
  it.each([
    ['', 'certain'],
    ['tabState%5Bkey%5D=pre', 'pre'],
    ['tabState%5Bkey%5D=deleted', 'deleted'],
    ['tabState%5Bkey%5D=certain', 'certain'],
    ['tabState%5Bkey%5D=archived', 'certain'],
  ])('%j reads as %s', (search, tab) => {
    expect(readTab(new URLSearchParams(search))).toBe(tab);
  });
});

describe('registration-tabs: switchTabSearch', () => {
  it('drops every list parameter and earlier tab state when moving from a filtered pre tab to deleted', () => {
    const from = new URLSearchParams(
      'tabState%5Bkey%5D=pre&tabState%5Bname%5D=x&page=3&limit=50&name=Ali&identity=1&classes=2&classes_branch=4&phone=5&registration_date=2026-01-01&active_period=7&layout=compact',
    );
    expect(switchTabSearch(from, 'deleted').toString()).toBe('layout=compact&tabState%5Bkey%5D=deleted');
  });

  it('writes the definite tab by removing the parameter', () => {
    expect(switchTabSearch(new URLSearchParams('tabState%5Bkey%5D=pre&page=2'), 'certain').toString()).toBe(
      '',
    );
  });
});

describe('registration-tabs: pickerValue', () => {
  it.each([
    ['5', 5],
    ['', ''],
    ['abc', undefined],
    [null, undefined],
  ] as const)('%j reads as %j', (raw, value) => {
    expect(pickerValue(raw)).toBe(value);
  });
});
