import { useLayoutEffect, useMemo, useRef, useState } from 'react';
import { toast } from '@shell/api';
import type { ListValues } from './list-state';
import { useListParams, type ListParams, type ListParamsOptions } from './use-list-params';

export interface ReportParamsOptions<T extends ListValues> extends ListParamsOptions<T> {
  /** A message stops the run and is shown as an error toast. */
  validate?: (draft: T) => string | null | undefined;
}

export interface ReportParams<T extends ListValues> extends ListParams<T> {
  /** Grows with every run so that the same filters fetch again; part of the query key. */
  runCount: number;
}

/** Parameters of a report screen: nothing is fetched until the user runs it with valid filters. */
export function useReportParams<T extends ListValues>(options: ReportParamsOptions<T>): ReportParams<T> {
  const list = useListParams<T>({ initialApply: false, ...options });
  const [runCount, setRunCount] = useState(0);
  const validate = useRef(options.validate);
  useLayoutEffect(() => {
    validate.current = options.validate;
  });

  return useMemo(
    () => ({
      ...list,
      runCount,
      apply: () => {
        const message = validate.current?.(list.draft);
        if (message) {
          toast.error(message);
          return false;
        }
        const changed = list.apply();
        setRunCount((count) => count + 1);
        return changed;
      },
    }),
    [list, runCount],
  );
}
