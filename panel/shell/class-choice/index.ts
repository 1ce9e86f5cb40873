export { ClassPicker, BranchPicker, PeriodPicker, type BranchPickerProps } from './pickers';
export {
  branchesOfClass,
  branchOptions,
  branchAfterClassChange,
  type BranchOptionsInput,
} from './branch-options';
export { LookupSelect, type LookupSelectProps, type SelectOption } from './lookup-select';
export {
  asRows,
  classLookupKeys,
  classLookupOptions,
  useClassLookup,
  type ClassLookupName,
  type LookupRow,
} from './lookups';
