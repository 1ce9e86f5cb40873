import {
  keepPreviousData,
  queryOptions,
  skipToken,
  useMutation,
  useQuery,
  useQueryClient,
} from '@tanstack/react-query';
import { apiClient, normalizePage, type Page } from '@shell/api';
import { listQueryOptions, type ListValues } from '@shell/lists';
import { useCompanyScope } from '@shell/session';
import { markBalancesStale, reloadAccounts } from '@modules/finance-accounts';
import type { InstalmentRow } from './collection';

export const PAYMENTS_NAMESPACE = 'payments';

export interface PaymentMethod {
  id: number;
  name: string;
  is_bank?: boolean;
  is_cash?: boolean;
}

/** The payment method whose payments carry a maturity date. */
export const MATURITY_METHOD_ID = 9;

export const paymentMethodsQuery = (companyId: unknown) =>
  queryOptions({
    queryKey: [PAYMENTS_NAMESPACE, 'methods', companyId],
    queryFn: async ({ signal }) =>
      (
        await apiClient.get<PaymentMethod[]>('/paymentmethod/list', {
          params: { company_id: companyId },
          signal,
        })
      ).data,
    staleTime: 300_000,
  });

const NO_METHODS: PaymentMethod[] = [];

/** The payment methods, the same array from render to render while they are loading. */
export function usePaymentMethods(): PaymentMethod[] {
  const { companyId } = useCompanyScope();
  return useQuery(paymentMethodsQuery(companyId)).data ?? NO_METHODS;
}

export const instalmentPlanQuery = (companyId: unknown, registrationId: number | null) =>
  queryOptions({
    queryKey: [PAYMENTS_NAMESPACE, 'plan', companyId, registrationId],
    queryFn: async ({ signal }) =>
      (
        await apiClient.get<InstalmentRow[]>('/payments/installment/list', {
          params: { company_id: companyId, registration_id: registrationId },
          signal,
        })
      ).data,
    enabled: registrationId !== null,
  });

export interface PaymentCreateBody {
  registration_id: number;
  payment_method_id: number;
  transaction_date: string;
  payment_note: string;
  expiration_date: string;
  bank_id: string | null;
  cash_id: string | null;
  price: number;
  selectedInstallments: InstalmentRow[];
  differentPrice: boolean;
  invoicePermission: boolean;
}

/** Records a collection; the bank and cash figures are marked stale, and the plans and lists reload. */
export function usePaymentCreate() {
  const { companyId } = useCompanyScope();
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: async (body: PaymentCreateBody) =>
      (
        await apiClient.post<{ id?: number }>('/payments/create', {
          ...body,
          deduct_from_installment: false,
          payment_id: companyId,
        })
      ).data,
    onSuccess: async () => {
      await markBalancesStale(queryClient);
      await queryClient.invalidateQueries({ queryKey: [PAYMENTS_NAMESPACE] });
      await queryClient.invalidateQueries({ queryKey: ['applications'] });
    },
  });
}

/** Deletes one payment; the payments lists and the account figures reload. */
export function usePaymentDelete() {
  const { companyId } = useCompanyScope();
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: async (id: number) =>
      (await apiClient.post<unknown>('/payments/delete', { id, payment_id: companyId })).data,
    onSuccess: async () => {
      await reloadAccounts(queryClient);
      await queryClient.invalidateQueries({ queryKey: [PAYMENTS_NAMESPACE] });
      await queryClient.invalidateQueries({ queryKey: ['applications'] });
    },
  });
}

export interface PaymentRow {
  id: number;
  registration_id: number;
  registration?: {
    name_lastname?: string;
    address?: string;
    unique_id?: string | number;
    created_at?: string;
  };
  payment_method?: { id?: number; name?: string };
  payment_method_id?: number;
  price: number;
  payment_note?: string;
  transaction_date?: string;
  expiration_date?: string;
  created_at?: string;
  updated_at?: string;
  bank_id?: string | null;
  cash_id?: string | null;
  is_transfered?: boolean;
  marketplace?: { payment_id?: string; payment_details?: string } | null;
  invoice_url?: string;
  invoice_number?: string;
}

/** The payments list; the institution travels as `payment_id` here, and an emptied filter sends nothing. */
export function paymentsQuery(companyId: unknown, applied: ListValues | null) {
  return listQueryOptions<PaymentRow>({
    namespace: PAYMENTS_NAMESPACE,
    name: 'list',
    path: '/payments/list',
    companyId,
    companyKey: 'payment_id',
    applied:
      applied === null
        ? null
        : Object.fromEntries(Object.entries(applied).filter(([, value]) => value !== '' && value !== null)),
  });
}

/** Reloads everything a change of payments shows: the lists, the plans, the registration tabs, the balances. */
async function afterPaymentChange(queryClient: ReturnType<typeof useQueryClient>) {
  await reloadAccounts(queryClient);
  await queryClient.invalidateQueries({ queryKey: [PAYMENTS_NAMESPACE] });
  await queryClient.invalidateQueries({ queryKey: ['applications'] });
}

/** A payments call that changes money: the institution rides along as `payment_id`. */
function usePaymentChange<V>(path: string, body: (values: V) => object) {
  const { companyId } = useCompanyScope();
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: async (values: V) =>
      (await apiClient.post<Record<string, unknown>>(path, { ...body(values), payment_id: companyId })).data,
    onSuccess: () => afterPaymentChange(queryClient),
  });
}

export const usePaymentUpdate = () => usePaymentChange<object>('/payments/update', (body) => body);

export interface BulkMethodBody {
  ids: number[];
  payment_method_id: number;
  bank_id: string | null;
  cash_id: string | null;
}
export const useBulkDelete = () => usePaymentChange<number[]>('/payments/bulk-delete', (ids) => ({ ids }));
export const useBulkMethod = () =>
  usePaymentChange<BulkMethodBody>('/payments/bulk-update-method', (body) => body);

export interface PaymentTransferBody {
  description: string;
  target: 'banka' | 'kasa';
  target_id: string;
  source: 'banka' | 'kasa';
  source_id: string;
  price: number;
  payment_id: number;
}

/** Moves a payment's money with one call that also locks the payment, so a repeat cannot move it twice. */
export function usePaymentTransfer() {
  const { companyId } = useCompanyScope();
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: async (body: PaymentTransferBody) =>
      (await apiClient.post<unknown>('/transfers/create', { ...body, company_id: companyId })).data,
    onSuccess: async () => {
      await afterPaymentChange(queryClient);
      await queryClient.invalidateQueries({ queryKey: ['transfer'] });
    },
  });
}

/** An invoice file upload or removal; only the payments lists reload. */
export function useInvoiceFile() {
  const { companyId } = useCompanyScope();
  const queryClient = useQueryClient();
  const reload = () => queryClient.invalidateQueries({ queryKey: [PAYMENTS_NAMESPACE] });
  const upload = useMutation({
    mutationFn: async ({ paymentId, file }: { paymentId: number; file: File }) => {
      const form = new FormData();
      form.append('file', file);
      form.append('payment_id', String(paymentId));
      form.append('company_id', String(companyId));
      return (await apiClient.post<unknown>('/payments/invoice/upload', form)).data;
    },
    onSuccess: reload,
  });
  const remove = useMutation({
    mutationFn: async (paymentId: number) =>
      (
        await apiClient.post<unknown>('/payments/invoice/delete', {
          payment_id: paymentId,
          company_id: companyId,
        })
      ).data,
    onSuccess: reload,
  });
  return { upload, remove };
}

export interface DebtSummary {
  total_amount_paid?: number;
  registration_fee?: number;
  remaining_debt?: number;
  installment_amount?: number;
  payment_installment?: number;
  remaining_installments?: number;
  number_of_installments_paid?: number;
  monthly_date?: number | string;
  credit?: number;
  all_payments?: unknown[];
}

/** A student's debt summary and payments; `results` is null when nothing was ever paid or planned. */
export const debtInquiryQuery = (companyId: unknown, registrationId: number | null, limit = 10, nonce = 0) =>
  queryOptions({
    queryKey: [PAYMENTS_NAMESPACE, 'inquiry', companyId, registrationId, limit, nonce],
    queryFn: async ({ signal }) =>
      (
        await apiClient.post<{ results?: DebtSummary | null } | ''>(
          '/payments/debt/inquiry',
          { registration_id: registrationId, page: 1, limit, payment_id: companyId },
          { signal },
        )
      ).data || {},
    enabled: registrationId !== null,
    placeholderData: (previous) => previous,
  });

export interface OverdueRow {
  registration_id: number;
  name_lastname?: string;
  parent_phone?: string;
  lastpaymentdate?: string;
  balance?: number;
  day_difference?: number;
  notification_token?: string;
  firtinstallmentno?: string;
  paidamount?: string;
}

export interface OverdueStats {
  total_balance?: number;
  avg_delay?: number;
  never_paid_count?: number;
}

export type OverduePage = Page<OverdueRow> & { stats: OverdueStats };

/** The overdue list with its `stats`, which cover the whole filtered set, not the page. */
export const overdueQuery = (companyId: unknown, applied: ListValues | null) =>
  queryOptions<OverduePage>({
    queryKey: [PAYMENTS_NAMESPACE, 'overdue', companyId, applied],
    queryFn:
      applied === null
        ? skipToken
        : async ({ signal }) => {
            const answer = await apiClient.get<{ stats?: OverdueStats }>('/payments/debt/list', {
              params: { company_id: companyId, ...applied },
              signal,
            });
            return { ...normalizePage<OverdueRow>(answer.data), stats: answer.data?.stats ?? {} };
          },
    placeholderData: keepPreviousData,
  });

/** Every overdue row under the filters, for the export. */
export async function allOverdue(companyId: unknown, applied: ListValues): Promise<OverdueRow[]> {
  const answer = await apiClient.get<{ results?: OverdueRow[] }>('/payments/debt/list', {
    params: { ...applied, page: 1, limit: 100000, company_id: companyId },
  });
  return answer.data.results ?? [];
}

export interface NoticeRow {
  id: number;
  notice_type?: string;
  day_difference?: number;
  created_at?: string;
}

export const noticesQuery = (companyId: unknown, registrationId: number | null, page: number, limit = 10) =>
  queryOptions({
    queryKey: [PAYMENTS_NAMESPACE, 'notices', companyId, registrationId, page, limit],
    queryFn: async ({ signal }) =>
      normalizePage<NoticeRow>(
        (
          await apiClient.get<unknown>('/payments/debt/notice/list', {
            params: { page, limit, registration_id: registrationId, company_id: companyId },
            signal,
          })
        ).data,
      ),
    enabled: registrationId !== null,
  });

export async function sendNotice(companyId: unknown, row: OverdueRow) {
  return (await apiClient.post<unknown>('/payments/debt/notice/create', { ...row, company_id: companyId }))
    .data;
}

/** Sends one notice to an overdue student's parent; the notice histories reload. */
export function useSendNotice() {
  const { companyId } = useCompanyScope();
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (row: OverdueRow) => sendNotice(companyId, row),
    onSuccess: () => queryClient.invalidateQueries({ queryKey: [PAYMENTS_NAMESPACE, 'notices'] }),
  });
}

export interface CompletedRow {
  id: number;
  name_lastname?: string;
  period?: { name?: string } | null;
  registration_fee?: number;
  total_paid?: number;
  payment_count?: number;
  last_payment_date?: string;
}

export const completedQuery = (companyId: unknown, applied: ListValues | null) =>
  listQueryOptions<CompletedRow>({
    namespace: PAYMENTS_NAMESPACE,
    name: 'completed',
    path: '/payments/completed/list',
    companyId,
    applied:
      applied === null
        ? null
        : Object.fromEntries(Object.entries(applied).filter(([, value]) => value !== '' && value !== null)),
  });

/** An online payment by the card provider's payment id, however old it is. */
export const onlinePaymentQuery = (companyId: unknown, providerId: string) =>
  queryOptions({
    queryKey: [PAYMENTS_NAMESPACE, 'online', companyId, providerId],
    queryFn: async ({ signal }) =>
      normalizePage<PaymentRow>(
        (
          await apiClient.get<unknown>('/payments/list', {
            params: { payment_id: companyId, marketplace_payment_id: providerId, page: 1, limit: 1 },
            signal,
          })
        ).data,
      ).results[0] ?? null,
  });
