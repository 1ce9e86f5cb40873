import { apiClient, buildFormData } from '@shell/api';
import { postData, studentListOptions, useStudentChange } from './student-records';

export interface StudentFile {
  name: string;
  isDirectory?: boolean;
  url?: string;
  size?: number | string;
  lastModified?: string;
}

/** The files and folders in one folder of the student's store, filtered by a search text. */
export function studentFilesOptions(
  companyId: unknown,
  studentId: number,
  directory: string,
  search: string,
) {
  return studentListOptions<StudentFile>('files', '/file-manager/list', companyId, studentId, {
    directory,
    search,
  });
}

export function useFolderCreate(studentId: number, directory: string) {
  return useStudentChange<string>(studentId, (folderName, companyId) =>
    postData('/file-manager/create', {
      folder_name: folderName,
      student_id: studentId,
      directory,
      company_id: companyId,
    }),
  );
}

/** Deletes a file, or a folder with everything in it. */
export function useFileDelete(studentId: number, directory: string) {
  return useStudentChange<string>(studentId, (name, companyId) =>
    postData('/file-manager/files-delete', {
      folder_name: name,
      student_id: studentId,
      directory,
      company_id: companyId,
    }),
  );
}

export function useFilesUpload(studentId: number, directory: string) {
  return useStudentChange<File[]>(studentId, (files, companyId) => {
    const form = buildFormData([
      { name: 'documents', value: files },
      { name: 'company_id', value: companyId },
      { name: 'student_id', value: studentId },
      { name: 'directory', value: directory },
    ]);
    return apiClient.post<unknown>('/file-manager/files-create', form).then((response) => response.data);
  });
}
