import { describe, expect, it } from 'vitest';
import { exportBody } from './registration-export';
import { sentFilters } from './registrations-query';

describe('registration-export: exportBody', () => {
  it('names the definite tab by key and list address, with trimmed filters and the institution', () => {
    expect(
      exportBody('certain', { page: 2, limit: 20, name: '  Ali ', classes: 3, phone: undefined }, 9),
    ).toEqual({
      page: 2,
      limit: 20,
      tabState: { name: 'Kesin Kayıt', key: 'certain', requestUrl: '/registration/certain/list' },
      name: 'Ali',
      classes: 3,
      company_id: 9,
    });
  });

  it('describes the pre-registration tab', () => {
    expect(exportBody('pre', {}, 1).tabState).toEqual({
      name: 'Ön Kayıt',
      key: 'pre',
      requestUrl: '/registration/pre/list',
    });
  });
});

describe('registrations-query: sentFilters', () => {
  it('trims texts and leaves out empty values but keeps a chosen 0-free id', () => {
    expect(
      sentFilters({ page: 1, name: ' a ', identity: '  ', classes: '', active_period: 4, phone: undefined }),
    ).toEqual({
      page: 1,
      name: 'a',
      active_period: 4,
    });
    expect(sentFilters(null)).toBeNull();
  });
});
