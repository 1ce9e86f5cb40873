/** The frame's tour stops, in order; only the visible anchors are visited. */
export const tourSteps: ReadonlyArray<{ anchor: string; text: string }> = [
  {
    anchor: 'topbar-user',
    text: 'Burada hesap ayarları, şubeler, ödeme bilgileri ve komisyon bilgilerini görebilir ve düzenleyebilirsiniz.',
  },
  {
    anchor: 'topbar-theme',
    text: 'Buradan tema ayarlarınızı güncelleyebilirsiniz. Karanlık mod veya açık mod kullanabilirsiniz.',
  },
  {
    anchor: 'topbar-notifications',
    text: 'Gelen kurum bildirimlerinizi ve özel bildirimleri buradan takip edebilirsiniz.',
  },
  { anchor: 'topbar-messages', text: 'Gelen mesajlarınızı yönetebilirsiniz.' },
  {
    anchor: 'quick-products',
    text: 'Bu kısımdan Yoklama cihazı, Servis takip cihazı, Kantin cihazı ve Zil cihazlarını sipariş verebilir ve siparişleriniz takip edebilirsiniz.',
  },
  {
    anchor: 'quick-email',
    text: 'Bu kısımdan email hesaplarınızı kontol edip gelen emaillerinizi kolaylıkla yönetebilirsiniz.',
  },
  { anchor: 'quick-periods', text: 'Bu kısımdan aktif ve pasif dönemlerinizi düzenleyebilirsiniz.' },
  { anchor: 'quick-notes', text: 'Bu kısımdan kişisel notlarınızı ekleyebilirsiniz ve düzenleyebilirsiniz.' },
  { anchor: 'quick-users', text: 'Bu kısımdan kurumun kullanıcılarını yönetebilirsiniz.' },
  {
    anchor: 'nav-applications',
    text: 'Bu kısımdan kurumun ön kayıt ve kesin kayıt işlemlerini yönetebilirsiniz.',
  },
  {
    anchor: 'nav-site-operations',
    text: 'Bu kısımdan kurumsal web sitenizin tüm ayrıntılarını güncelleyebilirsiniz.',
  },
  { anchor: 'nav-employees', text: 'Bu kısımdan personelerinizi yönetebilirsiniz.' },
  { anchor: 'nav-lessons', text: 'Bu kısımdan derslerinizi düzenleyip yönetebilirsiniz.' },
  { anchor: 'nav-homework', text: 'Bu kısımdan öğrencilerinize ödev verip değerlendirebilirsiniz.' },
  { anchor: 'nav-finance', text: 'Finans kısmından kurumun tüm finans işlemlerini yönetebilirsiniz.' },
  {
    anchor: 'nav-bulk-transactions',
    text: 'Toplu işlemler sekmesinden veri aktarımını daha hızlı gerçekleştirebilirsiniz.',
  },
  {
    anchor: 'nav-device-operations',
    text: 'Cihaz işlemlerinde satın alınan ürünlerinizi görüntüleyebilir ve cihazınızın tüm işlemlerini gerçekleştirebilirsiniz.',
  },
  { anchor: 'nav-reports', text: 'Kurumunuzun tüm raporlamalarını bu kısımdan alabilirsiniz.' },
  {
    anchor: 'nav-tickets',
    text: 'Bu kısımda herhangi bir sorunuz olması halinde teknik ekip ile iletişime geçebilirsiniz.',
  },
  {
    anchor: 'nav-release-notes',
    text: 'Kelvora sisteminde yapılan tüm güncellemeleri burada kontrol edebilirsiniz.',
  },
];

/** The first visible element carrying the anchor. */
export function visibleAnchor(anchor: string, root: ParentNode = document): HTMLElement | null {
  for (const element of root.querySelectorAll<HTMLElement>(`[data-tour="${anchor}"]`)) {
    const box = element.getBoundingClientRect();
    if (box.width > 0 && box.height > 0 && getComputedStyle(element).visibility !== 'hidden') return element;
  }
  return null;
}
