import { classifyExternal } from './external-address';
import { warn } from './log';

/** Browser: mail, telephone and SMS addresses go to the system; web addresses open in a new tab without an opener. */
export function openExternalInBrowser(address: string): void {
  try {
    const target = classifyExternal(address, window.location.href);
    if (target.kind === 'refused') {
      warn('platform.openExternal', target.warning);
    } else if (target.kind === 'handoff') {
      window.location.assign(target.url);
    } else {
      window.open(target.url, '_blank', 'noopener,noreferrer');
    }
  } catch (error) {
    warn('platform.openExternal', 'bağlantı açılamadı.', error);
  }
}
