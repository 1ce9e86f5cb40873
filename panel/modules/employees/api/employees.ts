import { queryOptions, useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { apiClient } from '@shell/api';
import { asRows } from '@shell/class-choice';
import { useCompanyScope } from '@shell/session';
import { employeeKeys } from './keys';
import type { Employee, NamedRow } from './types';

const FIVE_MINUTES = 300_000;

function rowsFrom<T>(path: string, key: readonly unknown[], companyId: unknown) {
  return queryOptions({
    queryKey: key,
    queryFn: async ({ signal }) =>
      asRows(
        (
          await apiClient.get<unknown>(path, {
            params: { company_id: companyId, page: 1, limit: 1000 },
            signal,
          })
        ).data,
      ) as unknown as T[],
    staleTime: FIVE_MINUTES,
  });
}

export const employeesOptions = (companyId: unknown) =>
  rowsFrom<Employee>('/employees/list', employeeKeys.list(companyId), companyId);
export const jobsOptions = (companyId: unknown) =>
  rowsFrom<NamedRow>('/employees/jobs', employeeKeys.jobs(companyId), companyId);
export const majorsOptions = (companyId: unknown) =>
  rowsFrom<NamedRow>('/majors/list', employeeKeys.majors(companyId), companyId);

export function useEmployees() {
  const { companyId } = useCompanyScope();
  return useQuery(employeesOptions(companyId));
}
export function useJobs() {
  const { companyId } = useCompanyScope();
  return useQuery(jobsOptions(companyId));
}
export function useMajors() {
  const { companyId } = useCompanyScope();
  return useQuery(majorsOptions(companyId));
}

/** A change to staff or majors; both reload every staff list (a major's name shows on its staff). */
function useStaffChange<V>(path: string, body: (values: V, companyId: unknown) => unknown) {
  const { companyId } = useCompanyScope();
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: async (values: V) => (await apiClient.post<unknown>(path, body(values, companyId))).data,
    onSuccess: () => queryClient.invalidateQueries({ queryKey: employeeKeys.all }),
  });
}

export interface EmployeeValues {
  name: string;
  surname: string;
  identity: string;
  phone: string;
  email: string;
  job_id: number | '';
  major_id: number | '';
  is_active: boolean;
}

const employeeBody = (values: EmployeeValues) => ({
  ...values,
  job_id: values.job_id === '' ? null : values.job_id,
  major_id: values.major_id === '' ? null : values.major_id,
});

export const useEmployeeCreate = () =>
  useStaffChange<EmployeeValues>('/employees/create', (values, company) => ({
    ...employeeBody(values),
    company_id: company,
  }));
export const useEmployeeUpdate = () =>
  useStaffChange<{ row: Employee; values: EmployeeValues }>(
    '/employees/update',
    ({ row, values }, company) => ({
      ...row,
      ...employeeBody(values),
      company_id: company,
    }),
  );
export const useEmployeeDeactivate = () =>
  useStaffChange<Employee>('/employees/deactivate', (row, company) => ({ id: row.id, company_id: company }));

export const useMajorCreate = () =>
  useStaffChange<{ name: string }>('/majors/create', (v, company) => ({ name: v.name, company_id: company }));
export const useMajorUpdate = () =>
  useStaffChange<{ row: NamedRow; name: string }>('/majors/update', ({ row, name }, company) => ({
    ...row,
    name,
    company_id: company,
  }));
export const useMajorDelete = () =>
  useStaffChange<NamedRow>('/majors/delete', (row, company) => ({ id: row.id, company_id: company }));
