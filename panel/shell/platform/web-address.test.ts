import { describe, expect, it } from 'vitest';
import { webAddress } from './web-address';

describe('webAddress', () => {
  it.each([
    ['https://127.0.0.1:8444/uploads/1/a.pdf', 'https://127.0.0.1:8444/uploads/1/a.pdf'],
    ['  http://okul.example/deneme.pdf ', 'http://okul.example/deneme.pdf'],
    ['HTTPS://OKUL.EXAMPLE/X', 'https://okul.example/X'],
    ['javascript://%0aalert(1)', null],
    ['javascript:alert(1)', null],
    ['data:text/html,<script>', null],
    ['file:///etc/passwd', null],
    ['//okul.example/x.pdf', null],
    ['/uploads/1/a.pdf', null],
    ['https://', null],
    [null, null],
    [42, null],
  ])('%j → %j', (address, opened) => {
    expect(webAddress(address)).toBe(opened);
  });
});
