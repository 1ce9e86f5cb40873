import { useMutation, useQueryClient } from '@tanstack/react-query';
import { apiClient } from '@shell/api';
import { useCompanyScope } from '@shell/session';
import { MODE_TEXTS, definiteSuccess, type DefiniteMode } from './definite-registration';
import { applicationKeys } from './keys';
import type { Registration } from './registration-types';

/** Posts the body to the mode's endpoint and answers the success text. */
export function useSaveDefiniteRegistration(mode: DefiniteMode, opened?: Registration | null) {
  const { companyId } = useCompanyScope();
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: async (body: Record<string, unknown>) => {
      const response = await apiClient.post<unknown>(MODE_TEXTS[mode].endpoint, {
        ...body,
        registration_application_id: companyId,
      });
      const created = Array.isArray(response.data)
        ? (response.data[0] as Registration | undefined)
        : undefined;
      return definiteSuccess(mode === 'new' || mode === 'renew' ? created : (opened ?? undefined));
    },
    onSuccess: () => queryClient.invalidateQueries({ queryKey: applicationKeys.registrations() }),
  });
}
