import { BRAND } from '@shell/boot/brand';

/** "{title} | Kelvora", or the static title when there is none. */
export function windowTitle(title: string | null | undefined): string {
  const trimmed = title?.trim() ?? '';
  return trimmed === '' ? BRAND.staticTitle : `${trimmed}${BRAND.titleSuffix}`;
}

/** The first non-blank of the page's title, the route's title and the active menu item's title. */
export function resolvePageTitle(...candidates: Array<string | null | undefined>): string {
  for (const candidate of candidates) if (candidate && candidate.trim() !== '') return candidate;
  return '';
}
