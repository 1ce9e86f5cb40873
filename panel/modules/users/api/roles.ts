import { queryOptions, useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { apiClient } from '@shell/api';
import { refreshSessionUser, useCompanyScope, useSessionUser } from '@shell/session';
import { userKeys } from './keys';
import { permissionAreas } from './permission-areas';

export interface RoleRow {
  id: number;
  authorization_name: string;
  /** 'administrator' (every id) or 'read_only' (every page, no action): cannot be deleted. */
  builtin: 'administrator' | 'read_only' | null;
  authorization_keys: string[];
  user_count: number;
}

export interface RoleValues {
  authorization_name: string;
  authorization_keys: string[];
}

export function rolesQuery(companyId: unknown) {
  return queryOptions({
    queryKey: userKeys.roles(companyId),
    queryFn: async ({ signal }) =>
      (await apiClient.get<RoleRow[]>('/roles/list', { params: { company_id: companyId }, signal })).data,
  });
}

export function useRoles() {
  const { companyId } = useCompanyScope();
  return useQuery(rolesQuery(companyId));
}

/** The permission ids a role may hold, grouped by menu area for the editor. */
export function usePermissionAreas() {
  return useQuery({
    queryKey: userKeys.catalogue(),
    queryFn: async ({ signal }) => (await apiClient.get<string[]>('/roles/all-keys-list', { signal })).data,
    select: permissionAreas,
    staleTime: Infinity,
  });
}

/** A change to a role; the signed-in user's own role refreshes their session, so the menu follows. */
export function useRoleChange<V>(path: string, body: (values: V) => unknown) {
  const { companyId } = useCompanyScope();
  const user = useSessionUser();
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: async (values: V) =>
      (await apiClient.post<unknown>(path, body(values), { params: { company_id: companyId } })).data,
    onSuccess: async (answer) => {
      await queryClient.invalidateQueries({ queryKey: userKeys.all });
      const id = (answer as { id?: unknown } | null)?.id;
      if (id !== undefined && id === user.authorization?.id) await refreshSessionUser();
    },
  });
}
