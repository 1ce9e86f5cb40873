import { ApiError, errorText } from './api-error';
import { TOAST_DURATION_MS, toast } from './toast';

/** Options a query or mutation gives in its `meta` to shape its error toast. */
export interface ErrorMeta {
  silent?: boolean;
  silentStatus?: number[];
  errorMessage?: string;
  errorDuration?: number | ((error: unknown) => number);
}

declare module '@tanstack/react-query' {
  interface Register {
    queryMeta: ErrorMeta & Record<string, unknown>;
    mutationMeta: ErrorMeta & Record<string, unknown>;
    defaultError: ApiError;
  }
}

/** Whether a failure gets the generic error toast: cancellations and the session's own 401 never do. */
export function shouldReport(error: unknown, meta: ErrorMeta | undefined): boolean {
  if (meta?.silent) return false;
  if (error instanceof ApiError) {
    if (error.isCanceled) return false;
    if (error.status === 401 && !error.config?.skipAuth) return false;
    if (error.status !== undefined && meta?.silentStatus?.includes(error.status)) return false;
  }
  return true;
}

/** Shows one error toast per distinct text, however many queries fail with it together. */
export function reportQueryError(error: unknown, meta?: ErrorMeta): void {
  if (!shouldReport(error, meta)) return;
  const text = meta?.errorMessage ?? errorText(error);
  const duration =
    typeof meta?.errorDuration === 'function'
      ? meta.errorDuration(error)
      : (meta?.errorDuration ?? TOAST_DURATION_MS);
  toast.error(text, { id: `err:${text}`, duration });
}

/**
 * For code that catches failures itself (dialogs, wizards): an `ApiError` was already reported or is
 * shown inline; anything else is logged and toasted.
 */
export function reportUnexpected(context: string, error: unknown): void {
  if (error instanceof ApiError) return;
  console.error(`${context}: beklenmeyen hata`, error);
  const text = errorText(error);
  toast.error(text, { id: `err:${text}` });
}
