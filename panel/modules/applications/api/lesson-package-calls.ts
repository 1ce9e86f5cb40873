import { keepPreviousData, queryOptions } from '@tanstack/react-query';
import { apiClient, normalizePage } from '@shell/api';
import { applicationKeys } from './keys';
import { packageBody, type LessonPackage, type PackageValues } from './lesson-packages';
import { postData, useStudentChange } from './student-records';

/** Paging parameters go out only once the user has paged: `{}` asks for the service's first page. */
export type PackagePaging = { page: number; limit: number } | Record<string, never>;

/** A specialized academy's lesson packages of one student, a page at a time. */
export function lessonPackagesOptions(companyId: unknown, studentId: number, paging: PackagePaging) {
  return queryOptions({
    queryKey: applicationKeys.packages(companyId, studentId, paging),
    queryFn: async ({ signal }) => {
      const response = await apiClient.get<unknown>('/registration/packages/list', {
        params: { company_id: companyId, student_id: studentId, ...paging },
        signal,
      });
      return normalizePage<LessonPackage>(response.data);
    },
    placeholderData: keepPreviousData,
  });
}

export interface PackageSave {
  values: PackageValues;
  /** The package being edited; absent for a new one. */
  row?: LessonPackage;
  /** Which of the stored count and price the user changed; the others go back as stored. */
  edited: { lesson_count?: boolean; price?: boolean };
}

/** Creates a package, or updates the one given. */
export function useLessonPackageSave(studentId: number) {
  return useStudentChange<PackageSave>(studentId, ({ values, row, edited }, companyId) =>
    postData(
      row ? '/registration/packages/update' : '/registration/packages/create',
      packageBody(values, studentId, companyId, row, edited),
    ),
  );
}

export function useLessonPackageDelete(studentId: number) {
  return useStudentChange<LessonPackage>(studentId, (row, companyId) =>
    postData('/registration/packages/delete', { id: row.id, student_id: studentId, company_id: companyId }),
  );
}
