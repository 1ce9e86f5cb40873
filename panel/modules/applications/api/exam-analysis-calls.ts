import { queryOptions, skipToken } from '@tanstack/react-query';
import { omrClient } from '@shell/api';
import type { ResultRecord } from '@modules/optical';
import { applicationKeys } from './keys';

export interface ExamAnalysis {
  student_exams?: ResultRecord[];
  total_exams?: number;
  cache_age_days?: number;
  is_cached?: boolean;
  ai_analysis?: { analysis?: string; analysis_timestamp?: string | null } | null;
}

/** Whether the address names a student the analysis can be asked for. */
export const isAnalysableStudent = (studentId: number) => Number.isFinite(studentId) && studentId !== 0;

/** The OMR service's analysis of all the student's optical exams. */
export function examAnalysisOptions(companyId: unknown, studentId: number) {
  return queryOptions({
    queryKey: applicationKeys.examAnalysis(companyId, studentId),
    queryFn: isAnalysableStudent(studentId)
      ? async ({ signal }) =>
          (
            await omrClient.get<ExamAnalysis>('/omr/exams/result/detail/all-exams-analysis', {
              params: { student_id: studentId, company_id: companyId },
              signal,
            })
          ).data ?? {}
      : skipToken,
  });
}
