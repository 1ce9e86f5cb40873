import { toast } from './toast';

/**
 * Changes that notify students or parents answer `notice_warning` when their SMS could not go out
 * (for example the institution's SMS credit ran out). The change itself was stored, so the page
 * goes on as after any success, and the warning stays long enough to be read.
 */
export function showNoticeWarning(answer: unknown): void {
  if (!answer || typeof answer !== 'object') return;
  const warning = (answer as { notice_warning?: unknown }).notice_warning;
  if (typeof warning === 'string' && warning.trim()) toast.warning(warning, { duration: 10_000 });
}
