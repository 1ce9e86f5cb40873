import { queryOptions } from '@tanstack/react-query';
import { ApiError, apiClient, lanClient, normalizePage, toApiError, type Page } from '@shell/api';

export interface DeviceRow {
  product_id: number;
  product?: {
    id?: number;
    name?: string;
    purpose_of_usage?: string;
    unique_key?: string;
    created_at?: string;
  } | null;
  local_ip?: string | null;
  mdns_name?: string | null;
}

export interface HistoryRecord {
  id?: number;
  record_type?: string;
  employee?: { name?: string | null; surname?: string | null } | null;
  registration?: { name_lastname?: string | null } | null;
  card_info?: { unique_key?: string | null; purpose_of_usage?: string | null } | null;
  created_at?: string;
}

export interface CardRecord {
  id: number;
  user_type?: string;
  employee?: { name_lastname?: string | null } | null;
  registration?: { name_lastname?: string | null } | null;
  card_info?: { unique_key?: string | null; purpose_of_usage?: string | null } | null;
  created_at?: string;
}

export type PersonTab = 'students' | 'employees';

export interface Person {
  id: number;
  name_lastname: string;
}

export const deviceKeys = {
  all: ['device-operations'] as const,
  devices: (companyId: unknown, page: number, limit: number) =>
    ['device-operations', 'devices', companyId, page, limit] as const,
  history: (companyId: unknown, id: string, chipId: string, tab: PersonTab, params: unknown) =>
    ['device-operations', 'history', companyId, id, chipId, tab, params] as const,
  cards: ['device-operations', 'cards'] as const,
  cardList: (companyId: unknown, tab: PersonTab, params: unknown) =>
    ['device-operations', 'cards', companyId, tab, params] as const,
  people: (companyId: unknown, tab: PersonTab) => ['device-operations', 'people', companyId, tab] as const,
};

const count = (value: unknown) => {
  const n = typeof value === 'number' ? value : typeof value === 'string' ? Number(value) : NaN;
  return Number.isFinite(n) && n > 0 ? n : 0;
};

/** The tab's entry of a grouped answer as a paged list with the list's own page and limit. */
export function tabPage<T>(
  body: unknown,
  tab: PersonTab,
  listKey: 'records' | 'cards',
  totalKey: 'count' | 'totalResults',
  page: number,
  limit: number,
): Page<T> {
  const results =
    typeof body === 'object' && body !== null ? (body as { results?: unknown }).results : undefined;
  const entry =
    typeof results === 'object' && results !== null && !Array.isArray(results)
      ? ((results as Record<string, unknown>)[tab] as Record<string, unknown> | undefined)
      : undefined;
  const rows = entry && Array.isArray(entry[listKey]) ? (entry[listKey] as T[]) : [];
  return {
    results: rows,
    page,
    limit,
    totalResults: count(entry?.[totalKey]),
    totalPages: count(entry?.totalPages),
  };
}

export function historyName(record: HistoryRecord): string {
  if (record.record_type === 'employee') {
    return [record.employee?.name, record.employee?.surname].filter((part) => part).join(' ');
  }
  return record.registration?.name_lastname ?? '';
}

export function cardName(card: CardRecord): string {
  return (
    (card.user_type === 'employee' ? card.employee?.name_lastname : card.registration?.name_lastname) ?? ''
  );
}

/** A product id from the address: a whole number of at least 1, else null. */
export function productIdOf(text: unknown): number | null {
  if (typeof text === 'number') return Number.isInteger(text) && text >= 1 ? text : null;
  if (typeof text !== 'string' || !/^\d+$/.test(text.trim())) return null;
  const value = Number(text.trim());
  return Number.isSafeInteger(value) && value >= 1 ? value : null;
}

export const UNKNOWN_DEVICE = 'Tanımlanamayan cihaz bilgisi.';

export interface DefinitionForm {
  tab: PersonTab;
  registrationId: number | '';
  employeeId: number | '';
}

/** The definition form's first refusal, or null when it may be sent. */
export function definitionError(productId: unknown, form: DefinitionForm): string | null {
  if (productIdOf(productId) === null) return UNKNOWN_DEVICE;
  if (form.tab === 'students' && form.registrationId === '') return 'Öğrenci seçin.';
  if (form.tab === 'employees' && form.employeeId === '') return 'Personel seçin.';
  return null;
}

/**
 * The device's card-reading page: plain http to its network name, the person in the query. Values are
 * encoded, so a name with "&", "#" or a blank reaches the device whole; absent values read "undefined".
 */
export function cardReadingAddress(
  mdnsName: string,
  person: { id?: number | string; employee_id?: number | string; name_lastname?: string },
): string {
  const value = (v: unknown) => encodeURIComponent(v === undefined || v === null ? 'undefined' : String(v));
  return `http://${mdnsName}?id=${value(person.id)}&employee_id=${value(person.employee_id)}&name_lastname=${value(
    person.name_lastname,
  )}`;
}

export const LISTEN_SECONDS = 10;

/** The card definition flow: closed, the form, or listening with the seconds left. */
export type DefinitionState =
  | { phase: 'closed' }
  | { phase: 'form'; form: DefinitionForm }
  | { phase: 'listening'; form: DefinitionForm; seconds: number };

export const EMPTY_FORM: DefinitionForm = { tab: 'students', registrationId: '', employeeId: '' };

/** One second of the countdown: never below 0, and back to the form with its values at 0. */
export function tick(state: DefinitionState): DefinitionState {
  if (state.phase !== 'listening') return state;
  const seconds = Math.max(0, state.seconds - 1);
  return seconds === 0 ? { phase: 'form', form: state.form } : { ...state, seconds };
}

export const DEVICE_UNREACHABLE =
  'Cihazınız internete bağlı değil veya cihazınız ile aynı internete bağlı değilsiniz!';
export const DEVICE_UNREACHABLE_MS = 7000;

/** Whether a failure of a device call is the device not answering (rather than a refusal). */
export function isUnreachable(error: unknown): boolean {
  return error instanceof ApiError && error.kind === 'network';
}

// Calls of the main API.

export const devicesQuery = (companyId: unknown, page: number, limit: number) =>
  queryOptions({
    queryKey: deviceKeys.devices(companyId, page, limit),
    queryFn: async () => {
      const { data } = await apiClient.get<unknown>('/products/devices/list', {
        params: { company_id: companyId, page, limit },
      });
      return normalizePage<DeviceRow>(data);
    },
  });

export interface HistoryParams {
  page: number;
  limit: number;
  person: number | '' | undefined;
}

export const historyQuery = (
  companyId: unknown,
  id: string,
  chipId: string,
  tab: PersonTab,
  params: HistoryParams,
) =>
  queryOptions({
    queryKey: deviceKeys.history(companyId, id, chipId, tab, params),
    queryFn: async () => {
      const query: Record<string, unknown> = {
        company_id: companyId,
        page: params.page,
        limit: params.limit,
        sortBy: 'desc',
        chip_id: chipId,
        id,
      };
      if (params.person !== '' && params.person !== undefined) {
        query[tab === 'students' ? 'registration_id' : 'registration_employee_id'] = params.person;
      }
      const { data } = await apiClient.get<unknown>('/products/devices/detail/list', { params: query });
      return tabPage<HistoryRecord>(data, tab, 'records', 'count', params.page, params.limit);
    },
  });

export const cardsQuery = (companyId: unknown, tab: PersonTab, params: HistoryParams) =>
  queryOptions({
    queryKey: deviceKeys.cardList(companyId, tab, params),
    queryFn: async () => {
      const query: Record<string, unknown> = {
        company_id: companyId,
        page: params.page,
        limit: params.limit,
        sortBy: 'desc',
      };
      if (params.person !== '' && params.person !== undefined) {
        query[tab === 'students' ? 'registration_id' : 'registration_employee_id'] = params.person;
      }
      const { data } = await apiClient.get<unknown>('/products/card/list', { params: query });
      return tabPage<CardRecord>(data, tab, 'cards', 'totalResults', params.page, params.limit);
    },
  });

/** The people cards are defined to: definite students, or staff. */
export const peopleQuery = (companyId: unknown, tab: PersonTab) =>
  queryOptions({
    queryKey: deviceKeys.people(companyId, tab),
    staleTime: 300_000,
    meta: { silentKinds: ['forbidden'] },
    queryFn: async (): Promise<Person[]> => {
      if (tab === 'students') {
        const { data } = await apiClient.get<unknown>('/esp8266/company/registration/list', {
          params: { company_id: companyId },
        });
        return Array.isArray(data) ? (data as Person[]) : [];
      }
      const { data } = await apiClient.get<unknown>('/employees/list', { params: { company_id: companyId } });
      const rows = Array.isArray(data) ? data : normalizePage<Record<string, unknown>>(data).results;
      return (rows as Record<string, unknown>[]).map((row) => ({
        id: Number(row.id),
        name_lastname: String(row.name_lastname ?? [row.name, row.surname].filter(Boolean).join(' ')),
      }));
    },
  });

export async function deleteCard(companyId: unknown, id: number): Promise<void> {
  await apiClient.post('/products/card/delete', { id, company_id: companyId });
}

export async function identifyCard(
  companyId: unknown,
  request: { product_id: number; registration_id?: number; employee_id?: number; name_lastname?: string },
): Promise<string> {
  const { data } = await apiClient.post<{ mdns_name?: string }>('/products/card-identification', {
    ...request,
    company_id: companyId,
  });
  return data?.mdns_name ?? '';
}

export async function detailedReport(
  companyId: unknown,
  body: {
    chip_id: string;
    start_date: string;
    end_date: string;
    registration_id?: number;
    registration_employee_id?: number;
  },
): Promise<Uint8Array> {
  const { data } = await apiClient.post<ArrayBuffer>(
    '/products/devices/detailed-report',
    { company_id: companyId, ...body, person_id: body.registration_id ?? body.registration_employee_id },
    { responseType: 'arraybuffer' },
  );
  return new Uint8Array(data);
}

export type DeviceAction = 'update' | 'restart' | 'reset-internet';

export interface DeviceAnswer {
  status?: string;
  message?: string;
}

/** A maintenance command straight to the device, after asking the main API for its current name. */
export async function runDeviceCommand(
  companyId: unknown,
  productId: number,
  action: DeviceAction,
): Promise<DeviceAnswer> {
  const mdnsName = await identifyCard(companyId, { product_id: productId });
  try {
    const { data } = await lanClient.post<DeviceAnswer>(
      `http://${mdnsName}/rfid/device/${action}`,
      {},
      {
        headers: {
          'Content-Type': 'application/json',
          'Access-Control-Allow-Origin': '*',
          'Access-Control-Allow-Methods': 'GET,PUT,POST,DELETE,PATCH,OPTIONS',
        },
      },
    );
    return data ?? {};
  } catch (failure) {
    throw await toApiError(failure);
  }
}
