import { describe, expect, it } from 'vitest';
import {
  ApiError,
  DEFAULT_ERROR_TEXT,
  describeRequest,
  isConflict,
  isForbidden,
  isUnavailable,
  serviceMessage,
} from './api-error';
import { omrDetail, omrImageUrl, omrList } from './omr';

describe('omrImageUrl', () => {
  const base = 'https://omr.example.com:8444/v1';
  it.each([
    ['uploads/1/a.png', 'https://omr.example.com:8444/uploads/1/a.png'],
    ['//uploads/1/a.png', '//uploads/1/a.png'],
    ['/uploads/a.png', 'https://omr.example.com:8444/uploads/a.png'],
    ['https://cdn.example.com/a.png', 'https://cdn.example.com/a.png'],
    ['data:image/png;base64,AAAA', 'data:image/png;base64,AAAA'],
    ['', null],
    [null, null],
  ])('%s → %s', (address, expected) => {
    expect(omrImageUrl(address, base)).toBe(expected);
  });
});

describe('OMR answers and failure kinds', () => {
  it('reads lists and details leniently', () => {
    expect(omrList({ results: [] })).toEqual([]);
    expect(omrList([1])).toEqual([1]);
    expect(omrDetail(null)).toEqual({});
    expect(omrDetail([1])).toEqual({});
    expect(omrDetail({ id: 3 })).toEqual({ id: 3 });
  });

  it.each([
    [403, [true, false, false]],
    [404, [false, true, false]],
    [501, [false, true, false]],
    [409, [false, false, true]],
    [500, [false, false, false]],
  ])('status %i', (status, kinds) => {
    const error = new ApiError({ status });
    expect([isForbidden(error), isUnavailable(error), isConflict(error)]).toEqual(kinds);
  });

  it('prefers the service message over the fallback', () => {
    expect(serviceMessage(new ApiError({ message: 'Sınav bulunamadı' }), 'Yedek')).toBe('Sınav bulunamadı');
    expect(serviceMessage(new ApiError({ message: DEFAULT_ERROR_TEXT }), 'Yedek')).toBe('Yedek');
    expect(serviceMessage(new Error('x'), 'Yedek')).toBe('Yedek');
  });

  it('never keeps the access token in the request description', () => {
    const described = describeRequest({
      method: 'get',
      url: '/x',
      headers: { Authorization: 'Bearer gizli-anahtar' },
    });
    expect(JSON.stringify(described)).not.toContain('gizli-anahtar');
  });
});
