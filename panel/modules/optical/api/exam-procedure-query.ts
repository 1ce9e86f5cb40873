import { queryOptions, useMutation, useQueryClient } from '@tanstack/react-query';
import { buildFormData, omrClient } from '@shell/api';
import { omrDetail, omrList } from '@shell/api/omr';
import type { Id } from '@shell/session';
import type { DatParseResult } from './dat-lessons';
import type { AnswerKeyEntry, FieldBlock } from './exam-scoring';
import { uploadPercent, type FirstSheet, type ProcedureForm, type SheetReference } from './exam-procedure';
import { examKeys } from './keys';

export interface OpticalFormChoice {
  id: number;
  name: string;
  image?: string;
}

interface FormRow {
  id: number;
  form_name?: string;
  name?: string;
  form_image?: string;
  omr_form_request?: { form_name?: string; form_image?: unknown };
}

/** The institution's forms; a name from `form_name`, `name` or the request, as each may carry it. */
export const opticalFormsOptions = (companyId: Id, generation: number) =>
  queryOptions({
    queryKey: ['omr', companyId, 'forms', 'choices', generation] as const,
    queryFn: async ({ signal }) =>
      omrList<FormRow>(
        (await omrClient.get('/omr/form/list', { params: { company_id: companyId }, signal })).data,
      ).map((row): OpticalFormChoice => {
        const requestImage = row.omr_form_request?.form_image;
        return {
          id: row.id,
          name: row.form_name || row.name || row.omr_form_request?.form_name || '',
          image: row.form_image || (typeof requestImage === 'string' ? requestImage : undefined),
        };
      }),
  });

export const formTemplateOptions = (companyId: Id, formId: number | '') =>
  queryOptions({
    queryKey: ['omr', companyId, 'forms', 'template', formId] as const,
    enabled: formId !== '',
    queryFn: async ({ signal }) =>
      omrDetail<{ template_json?: { fieldBlocks?: Record<string, FieldBlock & { bubbleValues?: string }> } }>(
        (
          await omrClient.get('/omr/form/template_json', {
            params: { form_id: formId, company_id: companyId },
            signal,
          })
        ).data,
      ),
  });

export interface StoredAnswerKey {
  id: number;
  name?: string;
  answer_key?: { answer_key_and_achievements?: AnswerKeyEntry[] };
}

export const storedKeysOptions = (companyId: Id) =>
  queryOptions({
    queryKey: examKeys.answerKeys(companyId),
    queryFn: async ({ signal }) =>
      omrList<StoredAnswerKey>((await omrClient.get('/omr/answer_keys', { signal })).data),
  });

const silent = { silent: true } as const;

export function useProcedureCalls(companyId: Id) {
  const queryClient = useQueryClient();
  return {
    upload: useMutation({
      mutationFn: async (args: { files: File[]; onProgress: (percent: number) => void }) => {
        const body = buildFormData([
          { name: 'images', value: args.files },
          { name: 'company_id', value: String(companyId) },
        ]);
        return omrList<SheetReference>(
          (
            await omrClient.post('/omr/form/upload', body, {
              onUploadProgress: (event) => args.onProgress(uploadPercent(event.loaded, event.total)),
            })
          ).data,
        );
      },
    }),
    parse: useMutation({
      mutationFn: async (args: { dat: File; fmt: File }) =>
        omrDetail<DatParseResult>(
          (
            await omrClient.post(
              '/omr/exams/dat-fmt/result',
              buildFormData([
                { name: 'dat_file', value: [args.dat] },
                { name: 'fmt_file', value: [args.fmt] },
                { name: 'company_id', value: String(companyId) },
              ]),
            )
          ).data,
        ) as DatParseResult,
    }),
    preview: useMutation({
      meta: silent,
      mutationFn: async (args: { formId: number; path: string }) =>
        omrDetail<FirstSheet>(
          (
            await omrClient.post('/omr/exam/preview', {
              company_id: companyId,
              form_id: args.formId,
              optical_form: args.path,
            })
          ).data,
        ),
    }),
    start: useMutation({
      mutationFn: async (form: ProcedureForm) => {
        if (form.exam_type === 'optical') {
          const { dat_file: _dat, fmt_file: _fmt, score_type: _score, ...record } = form;
          return (await omrClient.post('/omr/form/exam/reading', { ...record, company_id: companyId })).data;
        }
        const body = buildFormData([
          { name: 'dat_file', value: form.dat_file ? [form.dat_file] : [] },
          { name: 'fmt_file', value: form.fmt_file ? [form.fmt_file] : [] },
          { name: 'answer_key_and_achievements', value: JSON.stringify(form.answer_key_and_achievements) },
          { name: 'correct_delete_count', value: form.correct_delete_count },
          { name: 'exam_type', value: form.exam_type },
          { name: 'name', value: form.name },
          { name: 'score_type', value: form.score_type },
          { name: 'company_id', value: String(companyId) },
        ]);
        return (await omrClient.post('/omr/form/exam/dat-fmt/reading', body)).data;
      },
      onSettled: () => queryClient.invalidateQueries({ queryKey: examKeys.all(companyId) }),
    }),
  };
}
