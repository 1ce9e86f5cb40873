import { useEffect, useRef, useState } from 'react';
import { queryOptions, useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { apiClient, normalizePage, omrClient } from '@shell/api';
import { omrDetail, omrList } from '@shell/api/omr';
import { useCompanyScope } from '@shell/session';
import type { ResultRecord } from './exam-scoring';
import { examKeys, reportKeys } from './keys';

/** A result record as the report pages read it. */
export interface ReportRecord extends ResultRecord {
  id: number;
  registration?: {
    id: number;
    name_lastname?: string;
    source?: string;
    class?: { id?: number; name?: string } | null;
    branch?: { id?: number; name?: string } | null;
  } | null;
  registration_id?: number[];
  exam?: { id?: number; name?: string; is_published?: boolean; created_at?: string; exam_code?: string };
  exam_id?: number;
  rank?: number | null;
  net_score?: number | null;
  created_at?: string;
  form_image?: string | null;
  form_image_result?: string | null;
  analysis?: unknown;
}

export function resultDetailOptions(companyId: unknown, resultId: number | null) {
  return queryOptions({
    queryKey: reportKeys.detail(companyId, resultId),
    queryFn: async ({ signal }) => {
      const body = (
        await omrClient.get<unknown>('/omr/exams/result/detail/list', {
          params: { exam_result_id: resultId, company_id: companyId },
          signal,
        })
      ).data;
      const record = omrDetail<ReportRecord>(body);
      return typeof record.id === 'number' ? (record as ReportRecord) : null;
    },
    enabled: resultId !== null,
  });
}

export function useResultDetail(resultId: number | null) {
  const { companyId } = useCompanyScope();
  return useQuery(resultDetailOptions(companyId, resultId));
}

export interface SheetAnalysis {
  participants?: number;
  exam_average?: { score?: number; net?: number };
  class_average?: { participants?: number; score?: number; net?: number } | null;
}

/**
 * Asks the service to analyse a loaded sheet once: only when the record has no analysis and no analysis
 * answer newer than the loaded record exists. Answers the analysis the report may use (the averages).
 */
export function useAnalyseOnce(
  record: ReportRecord | null | undefined,
  loadedAt: number,
): SheetAnalysis | null {
  const { companyId } = useCompanyScope();
  const answeredAt = useRef<Record<number, number>>({});
  const [answer, setAnswer] = useState<{ id: number; analysis: SheetAnalysis } | null>(null);
  useEffect(() => {
    if (!record || (record.analysis !== null && record.analysis !== undefined)) return;
    if ((answeredAt.current[record.id] ?? 0) > loadedAt) return;
    const id = record.id;
    answeredAt.current[id] = Date.now();
    omrClient
      .get<{ analysis?: SheetAnalysis }>('/omr/exams/result/detail/analysis', {
        params: { exam_result_id: id, company_id: companyId },
      })
      .then((response) => {
        answeredAt.current[id] = Date.now();
        if (response.data?.analysis) setAnswer({ id, analysis: response.data.analysis });
      })
      .catch(() => {
        // The report does not depend on it; the next load asks again.
        delete answeredAt.current[id];
      });
  }, [record, loadedAt, companyId]);
  if (!record) return null;
  if (record.analysis && typeof record.analysis === 'object') return record.analysis as SheetAnalysis;
  return answer?.id === record.id ? answer.analysis : null;
}

export function studentReportOptions(companyId: unknown, registrationId: number | null) {
  return queryOptions({
    queryKey: reportKeys.student(companyId, registrationId),
    queryFn: async ({ signal }) =>
      omrList<ReportRecord>(
        (
          await omrClient.get<unknown>('/omr/exams/report', {
            params: { registration_id: registrationId, company_id: companyId },
            signal,
          })
        ).data,
      ),
    enabled: registrationId !== null,
  });
}

export interface EssayFile {
  file_name?: string;
  file_type?: string;
  file_url?: string;
}

export interface EssayFolder {
  id: number;
  name?: string;
  children?: EssayFile[] | null;
}

export function essaysOptions(companyId: unknown, search: string) {
  return queryOptions({
    queryKey: reportKeys.essays(companyId, search),
    queryFn: async ({ signal }) =>
      omrList<EssayFolder>(
        (
          await omrClient.get<unknown>('/omr/exams/essays/list', {
            params: { search, company_id: companyId },
            signal,
          })
        ).data,
      ),
  });
}

interface SheetList {
  results?: ReportRecord[];
  /** What the sheets of one exam share (key, wrong-answer rule, form), sent once per exam. */
  exams?: (Pick<ReportRecord, 'answer_key' | 'correct_delete_count' | 'omr_forms'> & { id: number })[];
}

/** The sheets of a list answer made whole again: each with its exam's key, rule and form. */
export function wholeSheets(body: unknown): ReportRecord[] {
  const list = (body ?? {}) as SheetList;
  const exams = new Map((list.exams ?? []).map((exam) => [exam.id, exam]));
  return normalizePage<ReportRecord>(body).results.map((sheet) => {
    const exam = sheet.exam_id === undefined ? undefined : exams.get(sheet.exam_id);
    if (!exam) return sheet;
    const { id: _id, ...shared } = exam;
    return { ...shared, ...sheet };
  });
}

/** Every sheet of an exam code (the service answers them all whatever the page size). */
export function examSheetsOptions(companyId: unknown, examId: number | undefined) {
  return queryOptions({
    queryKey: reportKeys.sheets(companyId, examId),
    queryFn: async ({ signal }) =>
      wholeSheets(
        (
          await omrClient.get<unknown>('/omr/exams/result/list', {
            params: { page: 1, limit: 10, exam_id: examId, company_id: companyId },
            signal,
          })
        ).data,
      ),
    enabled: examId !== undefined,
  });
}

export interface ExamRecordOption {
  id: number;
  name_lastname?: string;
  identity?: string | null;
  phone?: string | null;
}

/** The exam-application records offered by the matching dialog beside the registered students. */
export function useExamRecordOptions(enabled: boolean) {
  const { companyId } = useCompanyScope();
  return useQuery({
    queryKey: reportKeys.examRecords(companyId),
    queryFn: async ({ signal }) =>
      normalizePage<ExamRecordOption>(
        (
          await apiClient.get<unknown>('/exam/records/list', {
            params: { id: companyId, page: 1, limit: 1500 },
            signal,
          })
        ).data,
      ).results,
    staleTime: 300_000,
    enabled,
    meta: { silentKinds: ['forbidden'] },
  });
}

export function useMatchStudent() {
  const { companyId } = useCompanyScope();
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: async (input: {
      resultId: number;
      registrationId: number;
      source: 'registration' | 'exam_record';
    }) =>
      (
        await omrClient.post('/omr/exams/match/student', {
          company_id: companyId,
          exam_result_id: input.resultId,
          registration_id: input.registrationId,
          source: input.source,
        })
      ).data,
    // The result lists go stale; the open result detail loads again.
    onSuccess: async (_answer, input) => {
      await queryClient.invalidateQueries({ queryKey: reportKeys.resultLists, refetchType: 'none' });
      await queryClient.invalidateQueries({ queryKey: examKeys.results(companyId), refetchType: 'none' });
      await queryClient.invalidateQueries({ queryKey: reportKeys.detail(companyId, input.resultId) });
    },
    meta: { silent: true },
  });
}
