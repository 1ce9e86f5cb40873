import { queryOptions, useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { apiClient, buildFormData, normalizePage, showNoticeWarning, type Page } from '@shell/api';
import { withHomeworkPageCount } from './homework-rules';
import { asRows } from '@shell/class-choice';
import { listQueryOptions, type ListValues } from '@shell/lists';
import { useCompanyScope } from '@shell/session';
import { homeworkKeys } from './keys';
import type { GradedStudent, Homework, SentWork } from './types';

export function homeworkListOptions(
  companyId: unknown,
  applied: ListValues | null,
  state: 'all' | 'open' | 'closed',
) {
  const base = listQueryOptions<Homework>({
    namespace: 'homeworks',
    name: `list-${state}`,
    path: state === 'all' ? '/homeworks/list' : `/homeworks/list/${state}`,
    companyId,
    applied,
  });
  if (state !== 'all' || applied === null) return base;
  return queryOptions<Page<Homework>>({
    ...base,
    queryFn: async ({ signal }) => {
      const response = await apiClient.get<unknown>('/homeworks/list', {
        params: { company_id: companyId, ...applied },
        signal,
      });
      return withHomeworkPageCount(normalizePage<Homework>(response.data), response.data);
    },
  });
}

export function useHomeworkLessons() {
  const { companyId } = useCompanyScope();
  return useQuery(
    queryOptions({
      queryKey: homeworkKeys.lessons(companyId),
      queryFn: async ({ signal }) =>
        asRows((await apiClient.get<unknown>('/homeworks/lessons', { signal })).data),
      staleTime: 300_000,
    }),
  );
}

export interface HomeworkCreate {
  individual: boolean;
  students: { value: number; label: string }[];
  classes_id: number | '';
  classes_branch_id: number | '';
  lessons_id: number | '';
  homework_details: string;
  homework_time: string;
  documents: File[];
}

function useHomeworkChange<V>(send: (values: V, companyId: unknown) => Promise<unknown>) {
  const { companyId } = useCompanyScope();
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (values: V) => send(values, companyId),
    onSuccess: (answer: unknown) => {
      showNoticeWarning(answer);
      return queryClient.invalidateQueries({ queryKey: homeworkKeys.all });
    },
  });
}

export const useHomeworkCreate = () =>
  useHomeworkChange<HomeworkCreate>(async (v, companyId) => {
    const form = buildFormData([
      { name: 'documents', value: v.documents },
      { name: 'company_id', value: companyId },
      { name: 'classes_id', value: v.individual ? '' : v.classes_id },
      { name: 'classes_branch_id', value: v.individual ? '' : v.classes_branch_id },
      { name: 'lessons_id', value: v.lessons_id },
      { name: 'homework_details', value: v.homework_details },
      { name: 'homework_time', value: v.homework_time },
      { name: 'registration_ids', value: JSON.stringify(v.individual ? v.students : []) },
      { name: 'individual_assignment', value: v.individual },
    ]);
    return (await apiClient.post<Homework>('/homeworks/create', form)).data;
  });

/** What an update sends: the homework as loaded with the edited fields put in. */
export function homeworkUpdateBody(row: Homework, values: HomeworkEdit, companyId: unknown) {
  const individual = (row.registration_ids ?? []).length > 0;
  return {
    ...row,
    lessons_id: values.lessons_id,
    classes_id: individual ? row.classes_id : values.classes_id,
    classes_branch_id: individual ? row.classes_branch_id : values.classes_branch_id,
    homework_details: values.homework_details,
    homework_time: values.homework_time,
    // A homework that never had documents keeps null while the list stays empty.
    documents: (row.documents ?? null) === null && values.addresses.length === 0 ? null : values.addresses,
    company_id: companyId,
  };
}

export interface HomeworkEdit {
  lessons_id: number | '';
  classes_id: number | '';
  classes_branch_id: number | '';
  homework_details: string;
  homework_time: string;
  addresses: string[];
}

export const useHomeworkUpdate = () =>
  useHomeworkChange<{ row: Homework; values: HomeworkEdit }>(
    async ({ row, values }, companyId) =>
      (await apiClient.post<Homework>('/homeworks/update', homeworkUpdateBody(row, values, companyId))).data,
  );

/** Stores picked documents at once and answers their addresses. */
export function useHomeworkDocumentsUpload() {
  const { companyId } = useCompanyScope();
  return useMutation({
    mutationFn: async (files: File[]) => {
      const form = buildFormData([
        { name: 'documents', value: files },
        { name: 'company_id', value: companyId },
      ]);
      const body = (await apiClient.post<unknown>('/homeworks/documents/update', form)).data;
      return Array.isArray(body) ? body.filter((item): item is string => typeof item === 'string') : [];
    },
  });
}

export const useHomeworkDelete = () =>
  useHomeworkChange<Homework>(
    async (row, companyId) =>
      (await apiClient.post('/homeworks/delete', { id: row.id, company_id: companyId })).data,
  );

export interface GradeRow {
  id: number;
  grade: string;
  explanation: string;
}

export function useGradingStudents(id: string | undefined, route: Record<string, string | undefined>) {
  const { companyId } = useCompanyScope();
  return useQuery({
    queryKey: homeworkKeys.grading(companyId, id, route),
    queryFn: async ({ signal }) =>
      (
        await apiClient.get<{ students: GradedStudent[]; homework_info: Homework }>(
          '/homeworks/list/students',
          {
            params: { company_id: companyId, page: 1, limit: 10, id, ...route },
            signal,
          },
        )
      ).data,
    enabled: Boolean(id),
  });
}

export const useGradeComplete = () => {
  const { userId } = useCompanyScope();
  return useHomeworkChange<{
    homework: Homework;
    rows: GradeRow[];
    students: GradedStudent[];
    notify: boolean;
  }>(
    async ({ homework, rows, students, notify }, companyId) =>
      (
        await apiClient.post('/homeworks/evaluate/complete', {
          data: rows.map((row) => ({
            user_id: row.id,
            homework_grade: row.grade,
            explanation: row.explanation,
            homework_id: homework.id,
            company_id: companyId,
            documents: students.find((student) => student.id === row.id)?.documents ?? [],
          })),
          notify,
          evaluator_id: userId,
          company_id: companyId,
        })
      ).data,
  );
};

export function useHomeworkDetail(id: string | undefined) {
  const { companyId } = useCompanyScope();
  return useQuery({
    queryKey: homeworkKeys.detail(companyId, id),
    queryFn: async ({ signal }) => {
      const body = (
        await apiClient.get<{ homework_info?: Homework | null; evaluation_info?: SentWork[] | null }>(
          '/homeworks/detail/open',
          { params: { id, company_id: companyId }, signal },
        )
      ).data;
      return { homework: body.homework_info ?? null, sent: body.evaluation_info ?? [] };
    },
    enabled: Boolean(id),
  });
}
