import { useMutation } from '@tanstack/react-query';
import { apiClient } from '@shell/api';
import { useCompanyScope } from '@shell/session';

/** Asks the service for an address proposed from a name; empty when it has none. */
export function useGenerateEmail() {
  const { companyId } = useCompanyScope();
  return useMutation({
    mutationFn: async (name: string) => {
      const response = await apiClient.post<unknown>('/registration/user/generate-email', {
        name_lastname: name,
        registration_application_id: companyId,
      });
      return typeof response.data === 'string' ? response.data : '';
    },
  });
}
