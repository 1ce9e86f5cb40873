import { useMutation, useQueryClient } from '@tanstack/react-query';
import { apiClient } from '@shell/api';
import { listQueryOptions, type ListValues } from '@shell/lists';
import { useCompanyScope } from '@shell/session';
import { userKeys } from './keys';

export interface UserRow {
  id: number;
  name: string;
  surname: string;
  email: string;
  phone: string;
  is_active: boolean;
  is_two_factor: boolean;
  authorization: { id: number; authorization_name: string };
  branches: { id: number; company_name: string }[];
  created_at: string;
  company_id: number;
}

export interface UserValues {
  name: string;
  surname: string;
  email: string;
  phone: string;
  role_id: string;
  branches: number[];
  is_two_factor: boolean;
}

export function usersListOptions(companyId: unknown, applied: ListValues | null) {
  const sent = applied && Object.fromEntries(Object.entries(applied).filter(([, value]) => value !== ''));
  return listQueryOptions<UserRow>({
    namespace: userKeys.listNamespace,
    name: 'list',
    path: '/users/list',
    companyId,
    applied: sent,
  });
}

export const userBody = (values: UserValues) => ({ ...values, role_id: Number(values.role_id) });

/** A change to a user (create, update, deactivate, activate, the password-setting mail). */
export function useUserChange<V>(path: string, body: (values: V) => unknown) {
  const { companyId } = useCompanyScope();
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: async (values: V) =>
      (await apiClient.post<unknown>(path, body(values), { params: { company_id: companyId } })).data,
    onSuccess: () => queryClient.invalidateQueries({ queryKey: userKeys.all }),
  });
}
