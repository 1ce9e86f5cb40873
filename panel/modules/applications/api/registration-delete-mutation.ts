import { useMutation, useQueryClient } from '@tanstack/react-query';
import { apiClient } from '@shell/api';
import { useCompanyScope } from '@shell/session';
import { applicationKeys } from './keys';
import type { Registration } from './registration-types';

export function deleteQuestion(row: Registration): string {
  return `${row.identity ?? ''} T.C. kimlik numaralı ${row.name_lastname ?? ''} kişisini silmek istediğinize emin misiniz?`;
}

export function deleteSuccess(row: Registration): string {
  return `${row.identity ?? ''} numaralı ${row.name_lastname ?? ''} kişisi başarıyla silindi.`;
}

export function useDeleteRegistration() {
  const { companyId } = useCompanyScope();
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: async (row: Registration) =>
      (
        await apiClient.post<unknown>('/registration/delete', {
          id: row.id,
          registration_application_id: companyId,
        })
      ).data,
    onSuccess: () => queryClient.invalidateQueries({ queryKey: applicationKeys.registrations() }),
  });
}
