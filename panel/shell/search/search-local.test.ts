import { describe, expect, it } from 'vitest';
import { createMenuTree, filterMenu } from '@shell/menu';
import type { HelpVideo } from '@shell/help-videos/catalogue';
import { searchPages, searchVideos, serviceGroups, turkishLower } from './search-local';

const menu = filterMenu(
  createMenuTree({ publicSiteUrl: 'https://s.test', supportChatUrl: 'https://c.test' }),
  {
    permissions: new Set([
      'ROLE_FINANCE',
      'ROLE_FINANCE_BANK',
      'ROLE_FINANCE_CASH',
      'ROLE_USERS',
      'ROLE_DASHBOARD',
      'ROLE_COMMISSION',
    ]),
    siteMode: 'legacy',
    helpVideosEnabled: true,
  },
);

describe('turkishLower', () => {
  it('lower-cases dotted and dotless I by Turkish rules', () => {
    expect(turkishLower('İŞLEMLERİ IŞIK')).toBe('işlemleri ışık');
  });
});

describe('searchPages', () => {
  it.each<[string, string[]]>([
    ['a', []],
    ['  b ', []],
    ['KASA', ['/finance/cashes']],
    ['finans', ['/finance/cashes', '/finance/banks']],
    // Dotless capital I lowers to ı: "KULLANICI" finds "Kullanıcılar" only under Turkish rules.
    ['KULLANICI', ['/users']],
    ['komisyon', ['/commission']],
    ['anasayfa', ['/dashboard']],
  ])('%s', (query, paths) => {
    expect(searchPages(menu, query).map((hit) => hit.path)).toEqual(paths);
  });

  it('shows the group trail as detail and lists each path once', () => {
    const hits = searchPages(menu, 'bank');
    expect(hits).toEqual([
      { key: 'page:/finance/banks', title: 'Bankalar', detail: 'Finans', path: '/finance/banks' },
    ]);
    expect(searchPages(menu, 'anasayfa')).toHaveLength(1);
  });

  it('stops at eight pages', () => {
    const everything = filterMenu(
      createMenuTree({ publicSiteUrl: 'https://s.test', supportChatUrl: 'https://c.test' }),
      {
        permissions: new Set([
          'ROLE_REPORTS',
          'ROLE_REPORTS_USER_REPORT',
          'ROLE_REPORTS_STOCK_REPORT',
          'ROLE_REPORTS_LESSON_REPORT',
          'ROLE_REPORTS_EXAM_REPORT',
          'ROLE_REPORTS_RISK_REPORT',
          'ROLE_REPORTS_HOMEWORK_REPORT',
          'ROLE_REPORTS_EMPLOYEE_REPORT',
          'ROLE_REPORTS_FINANCE_REPORT',
          'ROLE_REPORTS_APPLICATION_REPORT',
        ]),
        siteMode: 'legacy',
        helpVideosEnabled: true,
      },
    );
    expect(searchPages(everything, 'rapor')).toHaveLength(8);
  });
});

describe('searchVideos', () => {
  const video = (title: string, durationSeconds = 75): HelpVideo => ({
    slug: title,
    title,
    summary: '',
    category: 'G',
    durationSeconds,
    order: 1,
    status: 'ready',
    routes: [],
  });
  const videos = [
    video('Taksit tahsilatı alma', 3725),
    video('Kasa ve banka hesapları'),
    video('Tahsilat raporu'),
  ];

  it('needs every typed word in the title, in any order', () => {
    expect(searchVideos(videos, 'alma TAHSİLAT').map((hit) => hit.title)).toEqual(['Taksit tahsilatı alma']);
    expect(searchVideos(videos, 'tahsilat').map((hit) => hit.title)).toHaveLength(2);
  });

  it('gives the duration as detail', () => {
    expect(searchVideos(videos, 'taksit')[0]?.detail).toBe('Video • 1:02:05');
    expect(searchVideos(videos, 'kasa')[0]?.detail).toBe('Video • 1:15');
  });
});

describe('serviceGroups', () => {
  it('builds the three groups and treats missing lists as empty', () => {
    const groups = serviceGroups({
      students: [
        {
          id: 7,
          name_lastname: 'Ayşe Yılmaz',
          registration_type: 'pre',
          class_name: '5. Sınıf',
          parent_phone: '5321234567',
        },
        { id: 8, name_lastname: 'Can Demir', registration_type: 'certain' },
      ],
      users: [{ id: 1, name: 'Elif', surname: 'Kaya', email: 'elif@x.test' }],
    });
    expect(groups.students).toEqual([
      expect.objectContaining({
        title: 'Ayşe Yılmaz',
        detail: 'Ön Kayıt • 5. Sınıf • 5321234567',
        path: '/applications/registration/detail/7',
      }),
      expect.objectContaining({ title: 'Can Demir', detail: 'Kesin Kayıt' }),
    ]);
    expect(groups.users[0]).toMatchObject({ title: 'Elif Kaya', detail: 'elif@x.test' });
    expect(groups.users[0]?.path).toBeUndefined();
    expect(groups.currentAccounts).toEqual([]);
    expect(serviceGroups(null)).toEqual({ students: [], users: [], currentAccounts: [] });
  });
});
