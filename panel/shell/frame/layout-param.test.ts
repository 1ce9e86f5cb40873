import { describe, expect, it } from 'vitest';
import { takeLayoutParam } from './layout-param';

describe('takeLayoutParam', () => {
  it.each<[string, string | null, string | null]>([
    ['https://p.test/?layout=demo1', 'demo1', 'https://p.test/'],
    ['https://p.test/#/finance/banks?layout=demo3&page=2', 'demo3', 'https://p.test/#/finance/banks?page=2'],
    ['https://p.test/?a=1&layout=demo6#/dashboard', 'demo6', 'https://p.test/?a=1#/dashboard'],
    ['https://p.test/#/dashboard?layout=demo99', null, 'https://p.test/#/dashboard'],
    ['https://p.test/?layout=', null, 'https://p.test/'],
    ['https://p.test/#/dashboard?page=2', null, null],
    ['https://p.test/dashboard', null, null],
  ])('%s', (href, layout, cleaned) => {
    expect(takeLayoutParam(href)).toEqual({ layout, cleaned });
  });
});
