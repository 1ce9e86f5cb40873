import { describe, expect, it } from 'vitest';
import { createMenuTree, filterMenu, findActiveMatch } from '@shell/menu';
import { buildBreadcrumbs } from './breadcrumbs';
import { resolvePageTitle, windowTitle } from './window-title';

describe('page and window titles', () => {
  it.each<[Array<string | undefined>, string, string]>([
    [['Kendi Başlığı', 'Rota', 'Menü'], 'Kendi Başlığı', 'Kendi Başlığı | Kelvora'],
    [['  ', 'Rota', 'Menü'], 'Rota', 'Rota | Kelvora'],
    [[undefined, '', 'Menü'], 'Menü', 'Menü | Kelvora'],
    [[undefined, undefined, undefined], '', 'Kelvora | Eğitim Sistemi'],
  ])('%o', (candidates, title, window) => {
    const resolved = resolvePageTitle(...candidates);
    expect(resolved).toBe(title);
    expect(windowTitle(resolved)).toBe(window);
  });
});

describe('buildBreadcrumbs', () => {
  const everyone = new Set(['ROLE_EXAMS_GENERAL', 'ROLE_OPTICAL', 'ROLE_OPTICAL_EXAMS']);
  const menu = filterMenu(
    createMenuTree({ publicSiteUrl: 'https://s.test', supportChatUrl: 'https://c.test' }),
    {
      permissions: everyone,
      siteMode: 'legacy',
      helpVideosEnabled: true,
    },
  );
  const active = findActiveMatch(menu, '/general-exam/optical/exam-details/12');

  it('reads the active trail, the leaf as plain text', () => {
    expect(buildBreadcrumbs(active)).toEqual([
      { title: 'Sınavlar' },
      { title: 'Deneme Sınavı' },
      { title: 'Sınavlar' },
    ]);
  });

  it('links the leaf when the page adds its own crumbs', () => {
    expect(buildBreadcrumbs(active, undefined, [{ title: 'Sonuçlar' }]).slice(-2)).toEqual([
      { title: 'Sınavlar', path: '/general-exam/optical/exams' },
      { title: 'Sonuçlar' },
    ]);
  });

  it('uses explicit crumbs as given and copes without an active item', () => {
    expect(buildBreadcrumbs(active, [{ title: 'Tek' }])).toEqual([{ title: 'Tek' }]);
    expect(buildBreadcrumbs(null, undefined, [{ title: 'Ek' }])).toEqual([{ title: 'Ek' }]);
  });
});
