export { default as routes } from './routes';
// The class, branch and period choices live in the shell; other modules may import them from here too.
export {
  ClassPicker,
  BranchPicker,
  PeriodPicker,
  branchesOfClass,
  LookupSelect,
  type LookupSelectProps,
  type SelectOption,
} from '@shell/class-choice';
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
  StudentMultiPicker,
  StudentMultiCombobox,
  filterStudents,
  type ChosenStudent,
  type StudentPickerProps,
  type StudentComboboxProps,
  type StudentMultiPickerProps,
  type StudentMultiComboboxProps,
} from './components/student-picker';
export type { Registration } from './api/registration-types';
