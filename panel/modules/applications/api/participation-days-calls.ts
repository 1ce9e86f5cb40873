import { postData, studentListOptions, useStudentChange } from './student-records';

export function participationDaysOptions(companyId: unknown, studentId: number) {
  return studentListOptions('participation', '/registration/participation-days/list', companyId, studentId);
}

/** Stores the weekdays (1 = Monday) the student attends. */
export function useParticipationDaysSave(studentId: number) {
  return useStudentChange<number[]>(studentId, (days, companyId) =>
    postData('/registration/participation-days/create', {
      days,
      student_id: studentId,
      company_id: companyId,
    }),
  );
}
