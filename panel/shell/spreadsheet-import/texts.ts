export const NO_FILE_MESSAGE = 'Lütfen bir dosya seçin.';

export const DEFAULT_TEXTS = {
  uploadStep: {
    title: 'Dosya Yükle',
    expected: 'Beklenen veriler:',
    expectedHint: '(Sonraki adımlarda sütunları yeniden adlandırabilir veya kaldırabilirsiniz)',
    chooseFile: 'Dosya Seç',
    allowedTypes: 'İzin verilen dosya tipleri: .xlsx, .xls veya .csv',
    processing: 'İşleniyor...',
    chooseSheet: 'Kullanılacak sheet seçin',
    tooMany: (max: number) => `Çok fazla kayıt var. ${max}'a kadar izin veriliyor`,
  },
  selectHeaderStep: { title: 'Başlık satırını seçin', row: (n: number) => `Satır ${n}` },
  matchStep: {
    title: 'Sütunları Eşleştir',
    yourTable: 'Tablonuz',
    result: 'Sonuç',
    ignore: (header: string) => `Sütunu yoksay: ${header}`,
    unignore: (header: string) => `Sütunu geri al: ${header}`,
    ignored: 'Sütun yoksayıldı',
    choose: 'Sütun seç...',
    chooseValue: 'Seç...',
    matched: 'Eşleşenler',
    unmatched: 'Eşleşmeyenler',
    duplicateTitle: 'Başka bir sütunun seçimi kaldırıldı',
    duplicateText: 'Sütunlar kopyalanamaz',
    unmatchedTitle: 'Tüm sütunlar eşleşmedi',
    unmatchedConfirm: 'Eşleştirilmeyen veya göz ardı edilen gerekli sütunlar var. Devam etmek istiyor musun?',
    unmatchedBlocked: 'Sütunlar eşleşmiyor:',
    continue: 'Devam Et',
    cancel: 'İptal',
  },
  validateStep: {
    title: 'Verileri doğrula',
    finish: 'Onayla',
    noun: 'satır',
    deleteSelected: 'Seçili satırları sil',
    onlyErrors: 'Yalnızca hatalı satırları göster',
    empty: 'Veri bulunamadı',
    emptyFiltered: 'Hata içeren veri yok',
    errorsTitle: 'Hatalar algılandı',
    errorsConfirm:
      'Hala hata içeren bazı satırlar var. Hatalı satırlar gönderilirken dikkate alınmayacaktır.',
    errorsBlocked: 'Hala hata içeren bazı satırlar var.',
    submit: 'Gönder',
    cancel: 'İptal',
    submitFailed: 'Veri gönderilirken bir hata oluştu',
  },
  close: {
    title: 'İçe Aktarma Akışını Kapat',
    text: 'Emin misin? Mevcut bilgileriniz kaydedilmeyecektir.',
    confirm: 'Akışı Kapat',
    cancel: 'İptal',
  },
  next: 'İleri',
  back: 'Geri',
  errorTitle: 'Hata',
};

export type ImportTexts = typeof DEFAULT_TEXTS;

type DeepPartial<T> = {
  [K in keyof T]?: T[K] extends (...args: never[]) => unknown
    ? T[K]
    : T[K] extends object
      ? DeepPartial<T[K]>
      : T[K];
};
export type ImportTextOverrides = DeepPartial<ImportTexts>;

export function mergeTexts(overrides: ImportTextOverrides | undefined): ImportTexts {
  if (!overrides) return DEFAULT_TEXTS;
  const out: Record<string, unknown> = { ...DEFAULT_TEXTS };
  for (const [key, value] of Object.entries(overrides)) {
    const base = (DEFAULT_TEXTS as Record<string, unknown>)[key];
    out[key] =
      value && typeof value === 'object' && base && typeof base === 'object' ? { ...base, ...value } : value;
  }
  return out as ImportTexts;
}
