import { queryOptions, useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { apiClient } from '@shell/api';
import { asRows, classLookupKeys } from '@shell/class-choice';
import { useCompanyScope } from '@shell/session';
import { HOMEWORK_LESSONS_KEY, TIMETABLE_KEY, lessonKeys } from './keys';
import type { BranchRow, ClassRow, LessonRow } from './types';

export const SHORTCODE_LIMIT = 15;

export function lessonsOptions(companyId: unknown) {
  return queryOptions({
    queryKey: lessonKeys.lessons(companyId),
    queryFn: async ({ signal }) =>
      asRows(
        (
          await apiClient.get<unknown>('/lessons-management/list', {
            params: { company_id: companyId },
            signal,
          })
        ).data,
      ) as LessonRow[],
    staleTime: 300_000,
  });
}

export function useLessons() {
  const { companyId } = useCompanyScope();
  return useQuery(lessonsOptions(companyId));
}

type Catalogue = 'classes' | 'branches' | 'lessons';

/**
 * A change to a catalogue. A class change reloads the class lists and marks branch and timetable lists stale;
 * a branch change reloads the branch lists and marks timetables stale; a lesson change reloads the lessons
 * and marks the homework lesson lookup stale.
 */
function useCatalogueChange<V>(
  catalogue: Catalogue,
  path: string,
  body: (values: V, companyId: unknown) => unknown,
) {
  const { companyId } = useCompanyScope();
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: async (values: V) => (await apiClient.post<unknown>(path, body(values, companyId))).data,
    onSuccess: async () => {
      if (catalogue === 'classes') {
        void queryClient.invalidateQueries({
          queryKey: classLookupKeys.lookup('classBranches'),
          refetchType: 'none',
        });
        void queryClient.invalidateQueries({ queryKey: TIMETABLE_KEY, refetchType: 'none' });
        await queryClient.invalidateQueries({ queryKey: classLookupKeys.lookup('classes') });
      } else if (catalogue === 'branches') {
        void queryClient.invalidateQueries({ queryKey: TIMETABLE_KEY, refetchType: 'none' });
        await queryClient.invalidateQueries({ queryKey: classLookupKeys.lookup('classBranches') });
      } else {
        void queryClient.invalidateQueries({ queryKey: HOMEWORK_LESSONS_KEY, refetchType: 'none' });
        await queryClient.invalidateQueries({ queryKey: lessonKeys.lessonsAll() });
      }
    },
  });
}

// Classes and branches name the institution under their own keys.
export const useClassCreate = () =>
  useCatalogueChange<{ name: string }>('classes', '/classes/create', (v, company) => ({
    classes_id: company,
    name: v.name,
  }));
export const useClassUpdate = () =>
  useCatalogueChange<{ row: ClassRow; name: string }>(
    'classes',
    '/classes/update',
    ({ row, name }, company) => ({
      ...row,
      name,
      classes_id: company,
    }),
  );
export const useClassDelete = () =>
  useCatalogueChange<ClassRow>('classes', '/classes/delete', (row, company) => ({
    id: row.id,
    classes_id: company,
  }));

export const useBranchCreate = () =>
  useCatalogueChange<{ classes_id: number; name: string }>(
    'branches',
    '/classesBranch/create',
    (v, company) => ({
      classes_branch_id: company,
      classes_id: v.classes_id,
      name: v.name,
    }),
  );
export const useBranchUpdate = () =>
  useCatalogueChange<{ row: BranchRow; classes_id: number; name: string }>(
    'branches',
    '/classesBranch/update',
    ({ row, classes_id, name }, company) => ({ ...row, classes_id, name, classes_branch_id: company }),
  );
export const useBranchDelete = () =>
  useCatalogueChange<BranchRow>('branches', '/classesBranch/delete', (row, company) => ({
    id: row.id,
    classes_branch_id: company,
  }));

export const useLessonCreate = () =>
  useCatalogueChange<{ name: string; shortcode: string }>(
    'lessons',
    '/lessons-management/create',
    (v, company) => ({
      name: v.name,
      shortcode: v.shortcode,
      company_id: company,
    }),
  );
export const useLessonUpdate = () =>
  useCatalogueChange<{ row: LessonRow; name: string; shortcode: string }>(
    'lessons',
    '/lessons-management/update',
    ({ row, name, shortcode }, company) => ({ ...row, name, shortcode, company_id: company }),
  );
export const useLessonDelete = () =>
  useCatalogueChange<LessonRow>('lessons', '/lessons-management/delete', (row, company) => ({
    id: row.id,
    company_id: company,
  }));
