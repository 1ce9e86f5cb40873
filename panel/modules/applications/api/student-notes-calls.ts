import { postData, studentListOptions, useStudentChange } from './student-records';

export interface RegistrationNote {
  id: number;
  note?: string;
  updated_at?: string;
  registration_application_id?: number;
  [field: string]: unknown;
}

export function studentNotesOptions(companyId: unknown, studentId: number) {
  return studentListOptions<RegistrationNote>('notes', '/registration/notes/list', companyId, studentId);
}

/** Adds a note, or changes the text of the one given. */
export function useStudentNoteSave(studentId: number) {
  return useStudentChange<{ note: string; loaded?: RegistrationNote }>(
    studentId,
    ({ note, loaded }, companyId) =>
      loaded
        ? postData('/registration/notes/update', {
            ...loaded,
            student_id: loaded.registration_application_id,
            note,
            company_id: companyId,
          })
        : postData('/registration/notes/create', { note, student_id: studentId, company_id: companyId }),
  );
}

export function useStudentNoteDelete(studentId: number) {
  return useStudentChange<RegistrationNote>(studentId, (loaded, companyId) =>
    postData('/registration/notes/delete', {
      ...loaded,
      student_id: loaded.registration_application_id,
      company_id: companyId,
    }),
  );
}
