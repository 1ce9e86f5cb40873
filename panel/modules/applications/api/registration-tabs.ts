import type { RegistrationState } from './registration-types';

export const TAB_PARAM = 'tabState[key]';

/** The list parameters of the registration list, as they appear in the address. */
export const REGISTRATION_LIST_KEYS = [
  'page',
  'limit',
  'name',
  'identity',
  'classes',
  'classes_branch',
  'phone',
  'registration_date',
  'active_period',
] as const;

/** The tab named by the address; absent or unknown means the definite registrations. */
export function readTab(search: URLSearchParams): RegistrationState {
  const value = search.get(TAB_PARAM);
  return value === 'pre' || value === 'deleted' ? value : 'certain';
}

/** The address query after switching tabs: list parameters and earlier tab state dropped, the new tab set. */
export function switchTabSearch(search: URLSearchParams, tab: RegistrationState): URLSearchParams {
  const next = new URLSearchParams();
  for (const [key, value] of search) {
    if ((REGISTRATION_LIST_KEYS as readonly string[]).includes(key) || key.startsWith('tabState[')) continue;
    next.append(key, value);
  }
  if (tab !== 'certain') next.set(TAB_PARAM, tab);
  return next;
}

/** A picker value read from the address: a number when it parses, '' when empty, else nothing chosen. */
export function pickerValue(raw: string | null | undefined): number | '' | undefined {
  if (raw === null || raw === undefined) return undefined;
  if (raw === '') return '';
  const number = Number(raw);
  return Number.isFinite(number) ? number : undefined;
}
