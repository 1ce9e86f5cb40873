import { queryOptions, useMutation, useQueryClient } from '@tanstack/react-query';
import { omrClient } from '@shell/api';
import { omrDetail, omrList } from '@shell/api/omr';
import type { Id } from '@shell/session';
import {
  joinShared,
  type ExamSheet,
  type ResultAverages,
  type ResultList,
  type SharedExam,
} from './exam-results';
import { examKeys } from './keys';

/** Every sheet of the exam's code (the service answers them all, whatever the page size). */
export const resultListOptions = (companyId: Id, examId: number, name: string) =>
  queryOptions({
    queryKey: examKeys.resultList(companyId, examId, name),
    queryFn: async ({ signal }): Promise<ResultList> => {
      const body = omrDetail<{
        results: unknown;
        blanks: unknown;
        exams: unknown;
        averages: ResultAverages;
      }>(
        (
          await omrClient.get('/omr/exams/result/list', {
            params: {
              page: 1,
              limit: 10,
              exam_id: examId,
              name_lastname: name,
              sort_by: '',
              sort_order: '',
              company_id: companyId,
            },
            signal,
          })
        ).data,
      );
      const exams = omrList<SharedExam>(body.exams);
      return {
        results: joinShared(omrList<ExamSheet>(body.results), exams),
        blanks: omrList<{ empty?: unknown }>(body.blanks).map((group) =>
          joinShared(omrList<ExamSheet>(group.empty), exams),
        ),
        averages: body.averages ?? {},
      };
    },
    placeholderData: (previous) => previous,
  });

const silent = { silent: true } as const;

export function useResultCalls(companyId: Id) {
  const queryClient = useQueryClient();
  const stale = () => queryClient.invalidateQueries({ queryKey: examKeys.all(companyId) });
  return {
    match: useMutation({
      meta: silent,
      mutationFn: async (args: { resultId: number; studentId: number | string; source: string }) =>
        (
          await omrClient.post('/omr/exams/match/student', {
            company_id: companyId,
            exam_result_id: args.resultId,
            registration_id: args.studentId,
            source: args.source,
          })
        ).data,
      onSuccess: stale,
    }),
    publish: useMutation({
      mutationFn: async (examId: number) =>
        omrDetail<{ is_published?: boolean; message?: string }>(
          (await omrClient.post('/omr/exams/publish', { company_id: companyId, exam_id: examId })).data,
        ),
      onSuccess: stale,
    }),
  };
}
