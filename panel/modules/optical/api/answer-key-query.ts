import { queryOptions, useMutation, useQueryClient } from '@tanstack/react-query';
import { omrClient } from '@shell/api';
import { omrDetail, omrList } from '@shell/api/omr';
import type { Id } from '@shell/session';
import type { Gain } from './answer-key';
import type { AnswerKeyEntry } from './exam-scoring';
import { examKeys } from './keys';

export interface ExamAnswerKey {
  id?: number;
  name?: string;
  answer_key?: AnswerKeyEntry[];
  correct_delete_count?: string;
}

export const answerKeyOptions = (companyId: Id, examId: number) =>
  queryOptions({
    queryKey: examKeys.answerKey(companyId, examId),
    queryFn: async ({ signal }) =>
      omrDetail<ExamAnswerKey>(
        (
          await omrClient.get('/omr/exams/answer-key-and-achievement-edit', {
            params: { exam_id: examId, company_id: companyId },
            signal,
          })
        ).data,
      ),
  });

/** The national list of learning outcomes. */
export const gainsOptions = (companyId: Id) =>
  queryOptions({
    queryKey: examKeys.gains(companyId),
    queryFn: async ({ signal }) =>
      omrList<Gain>((await omrClient.get('/omr/gains/list', { signal })).data).map((g) => ({
        ...g,
        id: Number(g.id),
        gain_code: g.gain_code === undefined ? undefined : String(g.gain_code),
        gain_description: g.gain_description === undefined ? undefined : String(g.gain_description),
        code: g.code === undefined ? undefined : String(g.code),
      })),
    staleTime: 300_000,
  });

export function useSaveAnswerKey(companyId: Id, examId: number) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: async (answerKey: AnswerKeyEntry[]) =>
      (
        await omrClient.post('/omr/exams/answer-key-and-achievement-update', {
          company_id: companyId,
          exam_id: examId,
          answer_key: answerKey,
        })
      ).data,
    onSuccess: async () => {
      await queryClient.invalidateQueries({ queryKey: examKeys.answerKey(companyId, examId) });
      void queryClient.invalidateQueries({ queryKey: examKeys.results(companyId) });
    },
  });
}
