export { deepEqual } from './deep-equal';
export {
  applyDraft,
  isDirty,
  patchState,
  readLimit,
  readPage,
  readSortBy,
  type ListConfig,
  type ListState,
  type ListValues,
  type SortBy,
} from './list-state';
export { convertLike, readMirrored, writeMirrored } from './url-sync';
export { useListParams, type ListParams, type ListParamsOptions } from './use-list-params';
export { useReportParams, type ReportParams, type ReportParamsOptions } from './use-report-params';
export { compactParams, listQueryKey, listQueryOptions, type ListQueryInput } from './list-query';
