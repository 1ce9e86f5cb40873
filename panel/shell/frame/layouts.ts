export type LayoutId = 'demo4' | 'demo10' | 'demo1' | 'demo3' | 'demo6';
export type ContainerWidth = 'fixed' | 'fluid';

export interface LayoutInfo {
  id: LayoutId;
  name: string;
  description: string;
  /** Whether page content scrolls in its own panel or with the window (on wide screens). */
  scroll: 'element' | 'window';
  width: ContainerWidth;
}

/** In the order the appearance panel lists them. */
export const layouts: readonly LayoutInfo[] = [
  {
    id: 'demo4',
    name: 'Çift Sütun',
    description: 'İkon sütunu modülü seçer, ikinci sütun sayfalarını listeler; üst çubuk yoktur.',
    scroll: 'element',
    width: 'fixed',
  },
  {
    id: 'demo10',
    name: 'Koyu Kenar',
    description: 'Her zaman koyu kenar menüsü ve köşeleri yuvarlatılmış açık içerik paneli.',
    scroll: 'element',
    width: 'fixed',
  },
  {
    id: 'demo1',
    name: 'Klasik',
    description: 'Geniş, daraltılabilir sol menü ve ince üst çubuk; en tanıdık yönetim paneli düzeni.',
    scroll: 'window',
    width: 'fixed',
  },
  {
    id: 'demo3',
    name: 'Kompakt Çerçeve',
    description: 'Solda ince ikon şeridi, üstte sekme menüsü; içerik gri zeminde beyaz kartta.',
    scroll: 'element',
    width: 'fluid',
  },
  {
    id: 'demo6',
    name: 'Çalışma Alanı',
    description: 'Arama kutulu yumuşak gri kenar menüsü, profil altta; içerik beyaz kartta.',
    scroll: 'element',
    width: 'fixed',
  },
];

export const defaultLayoutId: LayoutId = 'demo4';

export function isLayoutId(value: unknown): value is LayoutId {
  return layouts.some((layout) => layout.id === value);
}

export function layoutInfo(id: LayoutId): LayoutInfo {
  return layouts.find((layout) => layout.id === id) ?? layouts[0]!;
}
