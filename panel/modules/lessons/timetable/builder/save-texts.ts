// The texts of saving, as pure functions of what the service answered.

export const CONFLICT_DEFAULT = 'Ders programı siz düzenlerken başka biri tarafından kaydedildi.';

/** The toast after a successful save. */
export function savedToast(notifying: boolean, notified: number | undefined): string {
  if (!notifying) return 'Ders programı kaydedildi';
  if (notified === undefined)
    return 'Ders programı kaydedildi. Bildirim gönderilemedi: sunucu bu özelliği henüz desteklemiyor.';
  if (notified === 0)
    return 'Ders programı kaydedildi. Bildirim gönderilmedi: programı değişen şube ya da bildirim alabilecek hesap yok.';
  return `Ders programı kaydedildi. ${notified} hesaba bildirim gönderildi.`;
}

/** The question before saving with errors. */
export function errorsQuestion(errors: number): string {
  return `Programda ${errors} hata var (ör. öğretmen çakışması). Yine de kaydedebilirsiniz; öğrenciler ve öğretmenler programı bu hâliyle görür.`;
}
