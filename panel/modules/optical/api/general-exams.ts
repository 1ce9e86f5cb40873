import { queryOptions, useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { apiClient, buildFormData } from '@shell/api';
import { listQueryOptions, type ListValues } from '@shell/lists';
import { useCompanyScope, type Id } from '@shell/session';
import { generalExamKeys } from './general-exam-keys';
import type { GeneralExamValues } from './general-exam-schema';

export interface GeneralExam {
  id: number;
  company_id?: number;
  exam_name?: string | null;
  exam_description?: string | null;
  exam_date?: string | null;
  duration_minutes?: number | null;
  documents?: string[] | null;
  class_id?: number | null;
  branch_id?: number | null;
  class?: { name?: string } | null;
  branch?: { name?: string } | null;
  registration_id?: number[] | null;
  individual_assignment?: boolean;
  created_at?: string;
  updated_at?: string;
  students?: ExamStudent[];
}

export interface Evaluation {
  id?: number;
  registration_id?: number;
  exam_id?: number;
  company_id?: number;
  evaluator_id?: number | null;
  evaluator?: { name?: string; surname?: string } | null;
  evaluation_note?: number | string | null;
  evaluation_description?: string | null;
  is_finalized?: boolean;
}

export interface ExamStudent {
  id: number;
  unique_id?: string | null;
  name_lastname?: string | null;
  evaluation?: Evaluation[] | null;
}

export const isIndividual = (exam: GeneralExam) =>
  Array.isArray(exam.registration_id) && exam.registration_id.length > 0;

export function generalExamListOptions(companyId: unknown, applied: ListValues | null) {
  return listQueryOptions<GeneralExam>({
    namespace: generalExamKeys.all[0],
    name: 'list',
    path: '/exam/general/list',
    companyId,
    applied,
  });
}

function useExamChange<V>(send: (values: V, companyId: Id) => Promise<unknown>) {
  const { companyId } = useCompanyScope();
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (values: V) => send(values, companyId),
    onSuccess: () => queryClient.invalidateQueries({ queryKey: generalExamKeys.all }),
  });
}

const studentIds = (values: GeneralExamValues) => values.students.map((student) => student.value);

export const useGeneralExamCreate = () =>
  useExamChange<GeneralExamValues>(async (v, companyId) => {
    const form = buildFormData([
      { name: 'documents', value: v.documents },
      { name: 'class_id', value: v.individual ? '' : v.class_id },
      { name: 'branch_id', value: v.individual ? '' : v.branch_id },
      { name: 'registration_id', value: v.individual ? JSON.stringify(studentIds(v)) : '' },
      { name: 'exam_name', value: v.exam_name },
      { name: 'exam_description', value: v.exam_description },
      { name: 'exam_date', value: v.exam_date },
      { name: 'duration_minutes', value: v.duration_minutes === '' ? '' : v.duration_minutes },
      { name: 'individual_assignment', value: v.individual },
      { name: 'company_id', value: companyId },
    ]);
    return (await apiClient.post('/exam/general/create', form)).data;
  });

/**
 * What an update sends: the exam as loaded with the edited fields; the duration is the new value when the
 * field was changed, else the stored one (or empty).
 */
export function generalExamUpdateBody(
  row: GeneralExam,
  values: GeneralExamValues,
  durationChanged: boolean,
  companyId: unknown,
) {
  const individual = values.individual;
  return {
    id: row.id,
    class_id: individual ? '' : values.class_id,
    branch_id: individual ? '' : values.branch_id,
    exam_name: values.exam_name,
    exam_description: values.exam_description,
    exam_date: values.exam_date,
    duration_minutes: durationChanged ? values.duration_minutes : (row.duration_minutes ?? ''),
    documents: values.addresses,
    individual_assignment: individual,
    registration_id: individual ? JSON.stringify(studentIds(values)) : '',
    company_id: companyId,
  };
}

export const useGeneralExamUpdate = () =>
  useExamChange<{ row: GeneralExam; values: GeneralExamValues; durationChanged: boolean }>(
    async ({ row, values, durationChanged }, companyId) =>
      (
        await apiClient.post(
          '/exam/general/update',
          generalExamUpdateBody(row, values, durationChanged, companyId),
        )
      ).data,
  );

/** Stores picked documents at once and answers their addresses. */
export function useGeneralExamDocumentsUpload() {
  const { companyId } = useCompanyScope();
  return useMutation({
    mutationFn: async (files: File[]) => {
      const form = buildFormData([
        { name: 'documents', value: files },
        { name: 'company_id', value: companyId },
      ]);
      const body = (await apiClient.post<unknown>('/exam/general/documents/update', form)).data;
      return Array.isArray(body) ? body.filter((item): item is string => typeof item === 'string') : [];
    },
  });
}

export const useGeneralExamDelete = () =>
  useExamChange<GeneralExam>(
    async (row, companyId) =>
      (await apiClient.post('/exam/general/delete', { id: row.id, company_id: companyId })).data,
  );

export function evaluationOptions(companyId: unknown, examId: string | undefined) {
  return queryOptions({
    queryKey: generalExamKeys.evaluation(companyId, examId),
    queryFn: async ({ signal }) => {
      const body = (
        await apiClient.get<GeneralExam | null>('/exam/general/evaluation/list', {
          params: { exam_id: examId },
          signal,
        })
      ).data;
      return body && typeof body === 'object' && 'id' in body ? body : null;
    },
    enabled: Boolean(examId),
  });
}

export function useExamEvaluation(examId: string | undefined) {
  const { companyId } = useCompanyScope();
  return useQuery(evaluationOptions(companyId, examId));
}

export interface EvaluationRequest {
  id?: number;
  company_id: unknown;
  exam_id: unknown;
  registration_id: number;
  evaluation_note: number;
  evaluation_description: string;
  evaluator_id: unknown;
  is_finalized: true;
}

/** Creates or (with an id) updates one evaluation; the page explains its failures itself. */
export async function saveEvaluation(request: EvaluationRequest): Promise<void> {
  const path =
    request.id === undefined ? '/exam/general/evaluation/create' : '/exam/general/evaluation/update';
  await apiClient.post(path, request);
}
