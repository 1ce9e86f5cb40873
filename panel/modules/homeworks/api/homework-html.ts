import DOMPurify from 'dompurify';

/**
 * A homework description made safe to show: scripts, event attributes and script addresses removed.
 * Without a DOM to clean with, the text is shown without tags.
 */
export function safeHomeworkHtml(html: string | null | undefined): string {
  const text = html ?? '';
  if (!DOMPurify.isSupported) return text.replace(/<[^>]*>/g, '');
  return DOMPurify.sanitize(text);
}
