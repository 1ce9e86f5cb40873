export { default as routes } from './routes';
export {
  useStudentLookup,
  studentLookupOptions,
  studentOptions,
  STUDENT_EMPTY,
  STUDENT_PLACEHOLDER,
  type StudentLookupOptions,
  type StudentOption,
} from './api/student-lookup-query';
export {
  StudentPicker,
  StudentCombobox,
  filterStudents,
  type StudentPickerProps,
  type StudentComboboxProps,
} from './components/student-picker';
export type { Registration } from './api/registration-types';
