import { queryOptions, useMutation, useQueryClient } from '@tanstack/react-query';
import { apiClient } from '@shell/api';
import { platform } from '@shell/platform';
import { useCompanyScope } from '@shell/session';

export interface GibSettings {
  configured: boolean;
  username: string;
  verified: boolean;
}

export const gibSettingsQuery = (companyId: unknown) =>
  queryOptions({
    // Shared with the e-archive module's own view of the same settings.
    queryKey: ['earchive', 'settings', companyId],
    queryFn: async ({ signal }) =>
      (
        await apiClient.get<GibSettings>('/payments/gib/settings', {
          params: { company_id: companyId },
          signal,
        })
      ).data,
  });

/** Saves the portal user code and password; the services keep them only once the portal accepted them. */
export function useGibSettingsSave() {
  const { companyId } = useCompanyScope();
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: async (body: { username: string; password: string }) =>
      (await apiClient.post('/payments/gib/settings/update', { ...body, company_id: companyId })).data,
    onSuccess: async () => {
      // Whatever handle this session held belongs to the old credentials.
      platform.secretStore.set('gib', null);
      await queryClient.invalidateQueries({ queryKey: ['earchive'] });
    },
  });
}
