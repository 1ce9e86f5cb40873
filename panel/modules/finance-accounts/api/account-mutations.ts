import { useMutation, useQueryClient } from '@tanstack/react-query';
import { apiClient } from '@shell/api';
import { useCompanyScope } from '@shell/session';
import { ACCOUNTS_NAMESPACE } from './accounts';

/** A change to a register or bank account; its lists, details and the transfers reload. */
export function useAccountChange<V>(path: string, body: (values: V, companyId: unknown) => unknown) {
  const { companyId } = useCompanyScope();
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: async (values: V) => (await apiClient.post<unknown>(path, body(values, companyId))).data,
    onSuccess: async () => {
      await queryClient.invalidateQueries({ queryKey: [ACCOUNTS_NAMESPACE] });
      await queryClient.invalidateQueries({ queryKey: ['transfer'] });
    },
  });
}
