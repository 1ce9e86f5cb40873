import { queryOptions, skipToken, useMutation } from '@tanstack/react-query';
import { z } from 'zod';
import { apiClient } from '@shell/api';
import { useCompanyScope } from '@shell/session';
import { applicationKeys } from './keys';
import type { LookupRow } from './lookups-query';
import { postData } from './student-records';

export interface BranchChoice {
  id: number;
  company_name?: string;
}

/** The form's values: each choice is '' until made. */
export interface BranchChangeValues {
  branch_id: number | '';
  class: number | '';
  branch: number | '';
  period: number | '';
}

const required = (message: string) => z.union([z.number(), z.literal('')]).refine((v) => v !== '', message);

export const branchChangeSchema: z.ZodType<BranchChangeValues> = z.object({
  branch_id: required('Kurum Şubesi zorunludur.'),
  class: required('Sınıf zorunludur.'),
  branch: required('Şube zorunludur.'),
  period: required('Dönem zorunludur.'),
});

/** The institution's branches a student can be moved to. */
export function branchChoicesOptions(companyId: unknown) {
  return queryOptions({
    queryKey: applicationKeys.branchChoices(companyId),
    queryFn: async () =>
      ((await apiClient.get<unknown>('/branches/change/list', { params: { company_id: companyId } })).data ??
        []) as BranchChoice[],
  });
}

const LOOKUP_PATHS = {
  classes: '/branches/class/list',
  sections: '/branches/branch/list',
  periods: '/branches/period/list',
} as const;

/** The classes, sections or periods of a branch that is not the signed-in one. */
export function branchLookupOptions(kind: keyof typeof LOOKUP_PATHS, branch: number | '') {
  const path = LOOKUP_PATHS[kind];
  return queryOptions({
    queryKey: applicationKeys.branchLookup(path, branch),
    queryFn:
      branch === ''
        ? skipToken
        : async ({ signal }) => {
            const response = await apiClient.get<unknown>(path, {
              params: { branch_id: branch, company_id: branch },
              signal,
            });
            return (Array.isArray(response.data) ? response.data : []) as LookupRow[];
          },
    staleTime: 300_000,
  });
}

/** Moves the student to another branch with that branch's class, section and period. */
export function useBranchChange(studentId: number) {
  const { companyId } = useCompanyScope();
  return useMutation({
    mutationFn: (values: BranchChangeValues) =>
      postData('/branches/change/update', { student_id: studentId, ...values, company_id: companyId }),
  });
}
