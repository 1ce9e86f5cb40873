import { queryOptions, useMutation, useQueryClient } from '@tanstack/react-query';
import { apiClient } from '@shell/api';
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
