import type { MenuGroup, MenuItem, MenuNode, MenuSection, MenuTree, UserMenuEntry } from './menu-types';

const item = (id: string, title: string, path: string, extra: Partial<MenuItem> = {}): MenuItem => ({
  kind: 'item',
  id,
  title,
  path,
  ...extra,
});

const group = (
  id: string,
  title: string,
  children: MenuNode[],
  extra: Partial<MenuGroup> = {},
): MenuGroup => ({
  kind: 'group',
  id,
  title,
  children,
  ...extra,
});

const main: MenuSection = {
  id: 'main',
  children: [
    item('dashboard', 'Anasayfa', '/dashboard', { permission: 'ROLE_DASHBOARD', icon: 'home' }),
    group(
      'applications',
      'Öğrenci İşlemleri',
      [
        group('applications-registration', 'Kayıt İşlemleri', [
          item('applications-registration-list', 'Başvurular', '/applications/registration'),
          item('applications-agreement', 'Sözleşme', '/applications/agreement', {
            permission: 'ROLE_APPLICATIONS_AGREEMENT',
          }),
          item('crm', 'Ön Kayıt Takibi', '/crm', { badge: 'Yeni' }),
        ]),
        group(
          'applications-exam',
          'Sınav İşlemleri',
          [
            item('applications-exam-records', 'Sınav Kayıtları', '/applications/exam/records', {
              badge: 'Yeni',
            }),
            item('applications-exam-list', 'Başvurular', '/applications/exam/list'),
            item('applications-exam-sessions', 'Oturumlar', '/applications/exam/sessions', {
              permission: 'ROLE_APPLICATIONS_EXAM_SESSIONS',
            }),
          ],
          { permission: 'ROLE_APPLICATIONS_EXAM' },
        ),
        item('applications-other', 'Diğer Başvurular', '/applications/other/list', {
          permission: 'ROLE_APPLICATIONS_EXAM',
        }),
      ],
      { permission: 'ROLE_APPLICATIONS', tourId: 'nav-applications', icon: 'students' },
    ),
    group(
      'employees',
      'Personel İşlemleri',
      [
        item('employees-lists', 'Personel Yönetimi', '/employees/lists', { permission: 'ROLE_EMPLOYEES' }),
        item('employees-majors', 'Branş Yönetimi', '/employees/majors', { permission: 'ROLE_MAJORS' }),
      ],
      { permission: 'ROLE_EMPLOYEES', tourId: 'nav-employees', icon: 'staff' },
    ),
    group(
      'lessons',
      'Dersler',
      [
        item('lessons-management', 'Ders Yönetimi', '/lessons/management', {
          permission: 'ROLE_LESSONS_MANAGEMENT',
        }),
        item('lessons-classes', 'Sınıflar', '/lessons/classes', { permission: 'ROLE_LESSONS_CLASSES' }),
        item('lessons-branch', 'Şubeler', '/lessons/branch', { permission: 'ROLE_LESSONS_BRANCH' }),
        item('lessons-timetable', 'Ders Programı', '/lessons/timetable', {
          permission: 'ROLE_LESSONS_TIMETABLE',
        }),
        item('lessons-examination', 'Yoklama', '/lessons/examination', {
          permission: 'ROLE_LESSONS_EXAMINATION',
        }),
      ],
      { permission: 'ROLE_LESSONS', tourId: 'nav-lessons', icon: 'book' },
    ),
    group(
      'exams',
      'Sınavlar',
      [
        group(
          'optical',
          'Deneme Sınavı',
          [
            item('optical-forms', 'Form Yönetimi', '/general-exam/optical/form/list', {
              permission: 'ROLE_OPTICAL_FORMS',
              match: ['/general-exam/optical/form/designer'],
            }),
            item('optical-exams', 'Sınavlar', '/general-exam/optical/exams', {
              permission: 'ROLE_OPTICAL_EXAMS',
              match: [
                '/general-exam/optical/exam-procedures',
                '/general-exam/optical/exam-details',
                '/general-exam/optical/exam-detail',
                '/general-exam/optical/answer-key-and-achievement-edit',
              ],
            }),
            item('optical-exams-report', 'Sınav Raporu', '/general-exam/optical/exams/report', {
              permission: 'ROLE_OPTICAL_EXAMS',
            }),
            item('optical-essays', 'Denemeler', '/general-exam/optical/essays', {
              permission: 'ROLE_OPTICAL_EXAMS',
            }),
          ],
          { permission: 'ROLE_OPTICAL' },
        ),
        group(
          'general-exams',
          'Sınav İşlemleri',
          [item('general-exams-list', 'Sınavlar', '/general-exam/exams/list', { permission: 'ROLE_EXAMS' })],
          {
            permission: 'ROLE_EXAMS',
          },
        ),
      ],
      { permission: 'ROLE_EXAMS_GENERAL', icon: 'exam' },
    ),
    group(
      'homework',
      'Ödev İşlemleri',
      [
        item('homework-lists', 'Ödevler', '/homework/lists', {
          permission: 'ROLE_HOMEWORKS',
          match: ['/homework/detail'],
        }),
        item('homework-evaluation', 'Değerlendirme', '/homework/evaluation', {
          permission: 'ROLE_HOMEWORKS_EVALUATION',
          match: ['/homework/evaluate'],
        }),
      ],
      { permission: 'ROLE_HOMEWORK_PROCEDURES', tourId: 'nav-homework', icon: 'homework' },
    ),
    group(
      'finance',
      'Finans',
      [
        group(
          'income-expenses',
          'Gelir/Gider İşlemleri',
          [
            item('income-list', 'Gelir/Gider Bilgileri', '/finance/income/list'),
            item('income-types', 'Gelir/Gider Tipleri', '/finance/income/types', {
              permission: 'ROLE_FINANCE_INCOME_EXPENSES_TYPE',
            }),
          ],
          { permission: 'ROLE_FINANCE_INCOME_EXPENSES' },
        ),
        item('current-accounts', 'Cari Hesap Yönetimi', '/finance/current-accounts', {
          permission: 'ROLE_CURRENT_ACCOUNTS',
        }),
        item('cashes', 'Kasalar', '/finance/cashes', { permission: 'ROLE_FINANCE_CASH' }),
        item('banks', 'Bankalar', '/finance/banks', { permission: 'ROLE_FINANCE_BANK' }),
        item('transfer', 'Virman İşlemleri', '/finance/transfer', { permission: 'ROLE_BALANCE_TRANSFER' }),
        item('payments', 'Ödemeler', '/finance/operations/lists', {
          permission: 'ROLE_FINANCE_PAYMENT',
          match: [
            '/finance/operations/create',
            '/finance/operations/online-details',
            '/finance/operations/completed-payments',
          ],
        }),
        item('e-archive', 'G.İ.B e-arşiv', '/finance/operations/e-arsiv', {
          permission: 'ROLE_FINANCE_PAYMENT_GIB',
        }),
        item('debt-inquiry', 'Ödeme Hareketleri', '/finance/operations/debt-inquiry', {
          permission: 'ROLE_FINANCE_PAYMENT_INQUIRE_ABOUT_DEBT',
        }),
        item('end-of-day-report', 'Gün Sonu Raporu', '/finance/operations/end-of-day-report', {
          permission: 'ROLE_FINANCE_PAYMENT_END_OF_DAY_REPORT',
        }),
      ],
      { permission: 'ROLE_FINANCE', tourId: 'nav-finance', icon: 'wallet' },
    ),
    group(
      'bulk-transactions',
      'Toplu İşlemler',
      [
        item('bulk-sms', 'Sms İşlemleri', '/bulk-transactions/sms', {
          match: ['/bulk-transactions/sms-reports'],
        }),
        item('bulk-registration', 'Öğrenci İşlemleri', '/bulk-transactions/registration'),
        item('bulk-payments', 'Ödeme İşlemleri', '/bulk-transactions/payments'),
      ],
      { permission: 'ROLE_BULK_TRANSACTION_REGISTRATION', tourId: 'nav-bulk-transactions', icon: 'layers' },
    ),
    group(
      'device-operations',
      'Cihaz İşlemleri',
      [
        item('my-devices', 'Cihazlarım', '/device-operations/my-devices', {
          match: ['/device-operations/cards'],
        }),
      ],
      { permission: 'ROLE_DEVICES', tourId: 'nav-device-operations', icon: 'device' },
    ),
    group(
      'stock',
      'Stok Yönetimi',
      [
        item('stock-items', 'Ürünler', '/stock/items', { permission: 'ROLE_STOCK_ITEMS' }),
        item('stock-categories', 'Kategoriler', '/stock/categories', { permission: 'ROLE_STOCK_CATEGORIES' }),
        item('stock-movements', 'Stok Hareketleri', '/stock/movements', {
          permission: 'ROLE_STOCK_MOVEMENTS',
        }),
      ],
      { permission: 'ROLE_STOCK', icon: 'box' },
    ),
    group(
      'reports',
      'Raporlama',
      [
        item('report-user', 'Kullanıcı Raporu', '/reports/user', { permission: 'ROLE_REPORTS_USER_REPORT' }),
        item('report-registration', 'Başvuru Raporu', '/reports/registration', {
          permission: 'ROLE_REPORTS_APPLICATION_REPORT',
        }),
        item('report-finance', 'Finans Raporu', '/reports/payment_statements', {
          permission: 'ROLE_REPORTS_FINANCE_REPORT',
        }),
        item('report-stock', 'Stok Raporu', '/reports/stock', { permission: 'ROLE_REPORTS_STOCK_REPORT' }),
        item('report-employee', 'Personel Raporu', '/reports/employee', {
          permission: 'ROLE_REPORTS_EMPLOYEE_REPORT',
        }),
        item('report-lesson', 'Ders Raporu', '/reports/lesson', { permission: 'ROLE_REPORTS_LESSON_REPORT' }),
        item('report-attendance', 'Yoklama Raporu', '/reports/attendance', {
          permission: 'ROLE_REPORTS_ATTENDANCE_REPORT',
        }),
        item('report-exam', 'Sınav Raporu', '/reports/exam', { permission: 'ROLE_REPORTS_EXAM_REPORT' }),
        item('report-homework', 'Ödev Raporu', '/reports/homework', {
          permission: 'ROLE_REPORTS_HOMEWORK_REPORT',
        }),
        item('report-risk', 'Öğrenci Risk Raporu', '/reports/risk', {
          permission: 'ROLE_REPORTS_RISK_REPORT',
          badge: 'Yeni',
        }),
      ],
      { permission: 'ROLE_REPORTS', tourId: 'nav-reports', icon: 'chart' },
    ),
    group(
      'site-operations',
      'Site İşlemleri',
      [
        item('website', 'Web Sitesi', '/site-operations'),
        group(
          'site-design-legacy',
          'Tasarım',
          [
            item('site-pages', 'Sayfalar', '/site-operations/pages', {
              permission: 'ROLE_SITE_OPERATIONS_PAGES',
            }),
            item('site-menus', 'Menüler', '/site-operations/menus', {
              permission: 'ROLE_SITE_OPERATIONS_MENUS',
            }),
            item('site-slide', 'Slayt', '/site-operations/slide', {
              permission: 'ROLE_SITE_OPERATIONS_SLIDE',
            }),
            item('site-popup', 'Pop-up', '/site-operations/popup', {
              permission: 'ROLE_SITE_OPERATIONS_POPUP',
            }),
            item('site-new-design', 'Yeni Site Tasarımı', '/site-operations/design', {
              permission: { anyOf: ['ROLE_SITE_OPERATIONS_DESIGN', 'ROLE_SITE_OPERATIONS_PUBLISH'] },
              site: ['legacy'],
            }),
          ],
          { site: ['legacy', 'transition'], titleBySite: { transition: 'Yayındaki site (eski)' } },
        ),
        group(
          'site-design-v2',
          'Tasarım',
          [
            item('site-design-pages', 'Sayfalar ve Tasarım', '/site-operations/design'),
            item('site-design-settings', 'Tema ve Site Ayarları', '/site-operations/design/settings'),
            item('site-design-templates', 'Şablonlar', '/site-operations/design/templates', {
              permission: 'ROLE_SITE_OPERATIONS_DESIGN',
            }),
          ],
          {
            permission: { anyOf: ['ROLE_SITE_OPERATIONS_DESIGN', 'ROLE_SITE_OPERATIONS_PUBLISH'] },
            site: ['v2', 'transition'],
            titleBySite: { transition: 'Yeni site (hazırlık)' },
          },
        ),
        group('site-content', 'İçerik', [
          item('site-announcements', 'Duyurular', '/site-operations/announcement/list', {
            permission: 'ROLE_SITE_OPERATIONS_ANNOUNCEMENTS',
          }),
          item('site-announcement-types', 'Duyuru Tipleri', '/site-operations/announcement/types', {
            permission: {
              allOf: ['ROLE_SITE_OPERATIONS_ANNOUNCEMENTS', 'ROLE_SITE_OPERATIONS_ANNOUNCEMENTS_TYPE'],
            },
          }),
          item('site-founders', 'Kadro / Kurucular', '/site-operations/founders', {
            permission: 'ROLE_SITE_OPERATIONS_FOUNDERS',
          }),
          item('site-contact-info', 'İletişim Bilgileri', '/site-operations/contact/info', {
            permission: {
              allOf: [
                'ROLE_SITE_OPERATIONS_COMMUNICATION_OPERATIONS',
                'ROLE_SITE_OPERATIONS_COMMUNICATION_OPERATIONS_SETTINGS',
              ],
            },
          }),
          item('site-about', 'Hakkımızda', '/site-operations/aboutus', {
            permission: 'ROLE_SITE_OPERATIONS_ABOUT',
            site: ['legacy', 'transition'],
          }),
        ]),
        group('site-inbox', 'Gelen Kutusu', [
          item('site-contact-list', 'İletişim Talepleri', '/site-operations/contact/list', {
            permission: {
              allOf: [
                'ROLE_SITE_OPERATIONS_COMMUNICATION_OPERATIONS',
                'ROLE_SITE_OPERATIONS_COMMUNICATION_OPERATIONS_CONTACT_REQUESTS',
              ],
            },
          }),
          item('site-job', 'İş Başvuruları', '/site-operations/job', {
            permission: 'ROLE_SITE_OPERATIONS_JOB_APPLICATIONS',
            site: ['legacy', 'transition'],
          }),
          item('site-pre-registrations', 'Ön Kayıt Başvuruları', '/applications/registration', {
            permission: 'ROLE_APPLICATIONS',
          }),
        ]),
      ],
      { permission: 'ROLE_SITE_OPERATIONS', tourId: 'nav-site-operations', icon: 'globe' },
    ),
  ],
};

const support: MenuSection = {
  id: 'support',
  heading: 'Destek',
  children: [
    item('tickets', 'Destek Talepleri', '/tickets', {
      permission: 'ROLE_SUPPORT_REQUESTS',
      tourId: 'nav-tickets',
      icon: 'lifebuoy',
    }),
    item('help-videos', 'Yardım Videoları', '/help/videos', { icon: 'video' }),
  ],
};

const live: MenuSection = {
  id: 'live',
  heading: 'Canlı',
  children: [
    group(
      'meetings',
      'Toplantılar',
      [
        item('parent-meeting', 'Veli Toplantısı', '/meetings/parent-meeting', {
          permission: 'ROLE_REPORTS_USER_REPORT',
          match: ['/meetings/live'],
        }),
      ],
      { permission: 'ROLE_SUPPORT_REQUESTS', icon: 'camera' },
    ),
  ],
};

const footer: MenuSection = {
  id: 'footer',
  children: [
    item('release-notes', 'Sürüm Notları', '/release-notes', {
      secondary: true,
      suffix: 'release-version',
      tourId: 'nav-release-notes',
      icon: 'sparkles',
    }),
  ],
};

export const quickLinks: readonly MenuItem[] = [
  item('quick-dashboard', 'Anasayfa', '/dashboard', { permission: 'ROLE_DASHBOARD', icon: 'home' }),
  item('quick-users', 'Kullanıcılar', '/users', {
    permission: 'ROLE_USERS',
    tourId: 'quick-users',
    icon: 'users',
  }),
  item('quick-notes', 'Notlarım', '/todos', { tourId: 'quick-notes', icon: 'note' }),
  item('quick-periods', 'Dönemler', '/periods', {
    permission: 'ROLE_PERIODS',
    tourId: 'quick-periods',
    icon: 'calendar',
  }),
  item('quick-email', 'E-Posta', '/email', { tourId: 'quick-email', icon: 'mail' }),
  item('quick-products', 'Ürünler', '/products', {
    permission: 'ROLE_PRODUCTS',
    tourId: 'quick-products',
    indicator: 'success-pulse',
    icon: 'cart',
  }),
];

export interface ExternalLinks {
  supportChatUrl: string;
  publicSiteUrl: string;
}

export function createMenuTree(links: ExternalLinks): MenuTree {
  const userMenu: UserMenuEntry[] = [
    {
      kind: 'link',
      id: 'account-settings',
      title: 'Hesap Ayarları',
      path: '/account/settings',
      permission: 'ROLE_ACCOUNT_SETTINGS',
      indicator: 'workplace-inquiry',
    },
    { kind: 'branches', id: 'branches', title: 'Şubeler', permission: 'ROLE_BRANCHES' },
    {
      kind: 'link',
      id: 'commission',
      title: 'Komisyon Bilgileri',
      path: '/commission',
      permission: 'ROLE_COMMISSION',
    },
    { kind: 'external', id: 'whatsapp-support', title: 'WhatsApp Destek', href: links.supportChatUrl },
    { kind: 'theme', id: 'theme', title: 'Tema' },
    { kind: 'appearance', id: 'appearance', title: 'Görünüm' },
    { kind: 'logout', id: 'logout', title: 'Çıkış' },
  ];
  return {
    sidebar: [main, support, live, footer],
    quickLinks,
    userMenu,
    footer: [
      { title: 'Hakkımızda', href: `${links.publicSiteUrl}/hakkimizda` },
      { title: 'İletişim', href: `${links.publicSiteUrl}/iletisim` },
      { title: 'WhatsApp Destek', href: links.supportChatUrl },
      { title: 'Kelvora', href: links.publicSiteUrl },
    ],
  };
}
