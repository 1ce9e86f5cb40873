import { queryOptions, useMutation, useQueryClient } from '@tanstack/react-query';
import { apiClient, buildFormData } from '@shell/api';
import { useCompanyScope } from '@shell/session';
import { applicationKeys } from './keys';

export const agreementKey = (companyId: unknown) => [...applicationKeys.all, 'agreement', companyId] as const;
export const stampKey = (companyId: unknown) => [...applicationKeys.all, 'stamp', companyId] as const;

export function agreementOptions(companyId: unknown) {
  return queryOptions({
    queryKey: agreementKey(companyId),
    queryFn: async ({ signal }) => {
      const response = await apiClient.get<{ agreement?: string } | null>('/registration/agreement/list', {
        params: { company_id: companyId },
        signal,
      });
      return response.data?.agreement ?? '';
    },
  });
}

export function stampOptions(companyId: unknown) {
  return queryOptions({
    queryKey: stampKey(companyId),
    queryFn: async ({ signal }) => {
      const response = await apiClient.get<unknown>('/company/stamp/list', {
        params: { company_id: companyId },
        signal,
      });
      return typeof response.data === 'string' && response.data !== '' ? response.data : null;
    },
  });
}

export function useSaveAgreement() {
  const { companyId } = useCompanyScope();
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (agreement: string) =>
      apiClient.post('/registration/agreement/create-update', {
        agreement,
        registration_agreement_id: companyId,
      }),
    onSuccess: () =>
      queryClient.invalidateQueries({ queryKey: agreementKey(companyId), refetchType: 'none' }),
  });
}

export function useStampChange() {
  const { companyId } = useCompanyScope();
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: async (file: File | null) => {
      if (!file) {
        await apiClient.post('/company/stamp/delete', { company_id: companyId });
        return null;
      }
      const form = buildFormData([
        { name: 'stamp', value: file },
        { name: 'company_id', value: companyId },
      ]);
      const response = await apiClient.post<unknown>('/company/stamp/create-update', form);
      return typeof response.data === 'string' && response.data !== '' ? response.data : null;
    },
    onSuccess: (stamp) => queryClient.setQueryData(stampKey(companyId), stamp),
  });
}
