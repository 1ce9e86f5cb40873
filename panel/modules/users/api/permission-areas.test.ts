import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { describe, expect, it } from 'vitest';
import { permissionAreas } from './permission-areas';

// The catalogue the services answer on /roles/all-keys-list.
const catalogue = [
  ...readFileSync(resolve(__dirname, '../../../../services/src/seed/permissions.h'), 'utf8').matchAll(
    /"(ROLE_[A-Z_]+)"/g,
  ),
].map((match) => match[1]);

describe('permission areas', () => {
  const areas = permissionAreas(catalogue);

  it('places every id of the catalogue exactly once', () => {
    const placed = areas.flatMap((area) => area.ids);
    expect(placed.sort()).toEqual([...catalogue].sort());
    expect(areas.find((area) => area.key === 'other')).toBeUndefined();
  });

  it.each([
    ['Finans', 'ROLE_FINANCE_BANK', 'Bankalar', ['create', 'edit', 'delete']],
    ['Finans', 'ROLE_FINANCE_PAYMENT_OVERDUE_PAYMENTS', 'Gecikmiş Ödemeler', []],
    ['Personel İşlemleri', 'ROLE_EMPLOYEES_SALARY', 'Maaş Bilgileri', []],
    ['Öğrenci İşlemleri', 'ROLE_APPLICATIONS_EXAM', 'Sınav İşlemleri', ['delete']],
    ['Ödev İşlemleri', 'ROLE_HOMEWORKS_EVALUATION', 'Değerlendirme', ['edit']],
    ['Yönetim', 'ROLE_USERS', 'Kullanıcılar', []],
    ['Yönetim', 'ROLE_PERIODS', 'Dönemler', []],
    ['Destek', 'ROLE_SUPPORT_REQUESTS', 'Destek Talepleri', ['create']],
  ])('%s holds %s as "%s" with its actions', (areaTitle, id, title, actions) => {
    const area = areas.find((candidate) => candidate.title === areaTitle);
    const row = area?.rows.find((candidate) => candidate.id === id);
    expect(row?.title).toBe(title);
    expect(Object.keys(row?.actions ?? {}).sort()).toEqual([...actions].sort());
  });

  it('keeps an unknown id visible under its prefix, and an id without one apart', () => {
    const extended = permissionAreas([...catalogue, 'ROLE_FINANCE_BANK_EXPORT', 'ROLE_NEW_AREA']);
    const finance = extended.find((area) => area.title === 'Finans');
    expect(finance?.rows.some((row) => row.id === 'ROLE_FINANCE_BANK_EXPORT')).toBe(true);
    expect(extended.find((area) => area.key === 'other')?.ids).toEqual(['ROLE_NEW_AREA']);
  });
});
