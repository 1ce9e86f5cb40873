export type GoogleSignInErrorCode = 'unavailable' | 'popup-blocked' | 'popup-closed' | 'no-email' | 'failed';

export const GOOGLE_SIGN_IN_MESSAGES: Record<GoogleSignInErrorCode, string> = {
  unavailable: 'Google ile giriş bu ortamda kullanılamıyor.',
  'popup-blocked':
    'Google giriş penceresi tarayıcı tarafından engellendi. Lütfen bu site için açılır pencerelere izin verip tekrar deneyin.',
  'popup-closed': 'Google giriş penceresi kapatıldı; giriş tamamlanmadı.',
  'no-email': 'Google hesabından e-posta adresi alınamadı.',
  failed: 'Google ile giriş yapılamadı. Lütfen tekrar deneyin.',
};

export const DESKTOP_GOOGLE_SIGN_IN_MESSAGE =
  'Google ile giriş masaüstü uygulamasında kullanılamıyor. Lütfen e-posta ve şifrenizle giriş yapın.';

export class GoogleSignInError extends Error {
  readonly code: GoogleSignInErrorCode;

  constructor(code: GoogleSignInErrorCode, message: string = GOOGLE_SIGN_IN_MESSAGES[code]) {
    super(message);
    this.name = 'GoogleSignInError';
    this.code = code;
  }
}
