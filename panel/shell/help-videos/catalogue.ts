export interface HelpVideo {
  slug: string;
  title: string;
  summary: string;
  category: string;
  durationSeconds: number;
  order: number;
  status: 'ready' | 'draft';
  /** Address patterns of the pages the video explains. */
  routes: readonly string[];
}

export interface HelpVideoCatalogue {
  baseUrl: string;
  videos: readonly HelpVideo[];
}

/** Shipped with the application; only videos whose status is "ready" are offered. */
export const helpVideoCatalogue: HelpVideoCatalogue = {
  baseUrl: 'https://video.kelvora.com.tr/yardim',
  videos: [
    {
      slug: 'panel-tanitimi',
      title: 'Panele genel bakış',
      summary: 'Menüler, hızlı bağlantılar, arama ve görünüm ayarlarıyla panelin temel kullanımı.',
      category: 'Başlangıç',
      durationSeconds: 245,
      order: 1,
      status: 'ready',
      routes: ['/dashboard'],
    },
    {
      slug: 'on-kayit-olusturma',
      title: 'Ön kayıt oluşturma',
      summary: 'Yeni bir öğrenci başvurusunu kaydetme ve kesin kayda çevirme.',
      category: 'Öğrenci İşlemleri',
      durationSeconds: 312,
      order: 1,
      status: 'ready',
      routes: ['/applications/registration', '/applications/registration/:tabName/:id'],
    },
    {
      slug: 'sozlesme-hazirlama',
      title: 'Kayıt sözleşmesi hazırlama',
      summary: 'Sözleşme metnini düzenleme, kaşe ekleme ve yazdırma.',
      category: 'Öğrenci İşlemleri',
      durationSeconds: 198,
      order: 2,
      status: 'ready',
      routes: ['/applications/agreement'],
    },
    {
      slug: 'tahsilat-alma',
      title: 'Taksit tahsilatı alma',
      summary: 'Öğrenci seçip taksitlere ödeme dağıtma, kasa veya banka seçme.',
      category: 'Finans',
      durationSeconds: 3725,
      order: 1,
      status: 'ready',
      routes: ['/finance/operations/*', '/finance/operations/create'],
    },
    {
      slug: 'kasa-banka',
      title: 'Kasa ve banka hesapları',
      summary: 'Kasa ve banka hesaplarını tanımlama, hareketleri izleme.',
      category: 'Finans',
      durationSeconds: 176,
      order: 2,
      status: 'ready',
      routes: [
        '/finance/cashes',
        '/finance/banks',
        '/finance/banks/details/:id',
        '/finance/cashes/details/:id',
      ],
    },
    {
      slug: 'ders-programi',
      title: 'Haftalık ders programı',
      summary: 'Ders programını elle düzenleme ve otomatik oluşturma.',
      category: 'Dersler',
      durationSeconds: 420,
      order: 1,
      status: 'ready',
      routes: ['/lessons/timetable', '/lessons/timetable/*'],
    },
    {
      slug: 'optik-okuma',
      title: 'Optik form okuma',
      summary: 'Deneme sınavı cevap kâğıtlarını okutma ve sonuçları yayımlama.',
      category: 'Sınavlar',
      durationSeconds: 505,
      order: 1,
      status: 'draft',
      routes: ['/general-exam/optical/exam-procedures'],
    },
  ],
};
