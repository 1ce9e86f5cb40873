import { queryOptions, useMutation, useQueryClient } from '@tanstack/react-query';
import { apiClient, normalizePage } from '@shell/api';
import { TIMETABLE_KEY } from '../../api/keys';

/** One uploaded timetable document of a class branch. */
export interface TimetableDocumentRow {
  id: number;
  classes_id?: number;
  classes?: { id?: number; name?: string } | null;
  classes_branch_id?: number;
  classes_branch?: { id?: number; name?: string } | null;
  document?: string | null;
  created_at?: string;
  updated_at?: string;
}

export interface DocumentListParams {
  page: number;
  limit: number;
  sortBy: string;
}

const documentsKey = (companyId: unknown, params: DocumentListParams | null) =>
  [...TIMETABLE_KEY, 'documents', companyId, params] as const;

/** One page of the documents, in the chosen order of creation. */
export function timetableDocumentsOptions(companyId: unknown, params: DocumentListParams | null) {
  return queryOptions({
    enabled: params !== null,
    queryKey: documentsKey(companyId, params),
    queryFn: async ({ signal }) =>
      normalizePage<TimetableDocumentRow>(
        (
          await apiClient.get<unknown>('/timetable/list', {
            params: { company_id: companyId, page: params?.page, limit: params?.limit, sortBy: params?.sortBy },
            signal,
          })
        ).data,
      ),
  });
}

export interface DocumentChange {
  id: number;
  classes_id: number;
  classes_branch_id: number;
  /** The picked file; or the current address when unchanged; or empty text to remove it. */
  document: File | string;
}

export function useTimetableDocumentUpdate(companyId: unknown) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: async (change: DocumentChange) => {
      const form = new FormData();
      form.append('id', String(change.id));
      form.append('company_id', String(companyId));
      form.append('classes_id', String(change.classes_id));
      form.append('classes_branch_id', String(change.classes_branch_id));
      form.append('document', change.document);
      return (await apiClient.post<TimetableDocumentRow>('/timetable/update', form)).data;
    },
    onSuccess: () => queryClient.invalidateQueries({ queryKey: [...TIMETABLE_KEY, 'documents'] }),
  });
}

export function useTimetableDocumentDelete(companyId: unknown) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: async (row: TimetableDocumentRow) =>
      (await apiClient.post<unknown>('/timetable/delete', { id: row.id, company_id: companyId })).data,
    onSuccess: () => queryClient.invalidateQueries({ queryKey: [...TIMETABLE_KEY, 'documents'] }),
  });
}
