import { queryOptions, useMutation, useQueryClient } from '@tanstack/react-query';
import { normalizePage, omrClient } from '@shell/api';
import type { Id } from '@shell/session';
import { examKeys } from './keys';

/** A reading job as the exams list shows it. */
export interface OpticalExam {
  id: number;
  name?: string;
  booklet?: string | null;
  match_count?: number;
  is_published?: boolean;
  exam_state?: string;
  created_at?: string;
  progress?: number;
}

export const EXAM_READING = 'İşleniyor';

export interface ExamListFilters extends Record<string, unknown> {
  page: number;
  limit: number;
  exam_name: string;
}

export const examListOptions = (companyId: Id, filters: ExamListFilters) =>
  queryOptions({
    queryKey: examKeys.list(companyId, filters),
    queryFn: async ({ signal }) =>
      normalizePage<OpticalExam>(
        (
          await omrClient.get('/omr/exams/list', {
            params: {
              page: filters.page,
              limit: filters.limit,
              exam_name: filters.exam_name.trim(),
              booklet: '',
              company_id: companyId,
            },
            signal,
          })
        ).data,
      ),
    placeholderData: (previous) => previous,
  });

export function useDeleteExam(companyId: Id) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: async (examId: number) =>
      (await omrClient.post('/omr/exams/delete', { company_id: companyId, exam_id: examId })).data,
    onSuccess: () => queryClient.invalidateQueries({ queryKey: examKeys.all(companyId) }),
  });
}
