import { ApiError, errorText, unhandledKind, type ApiErrorKind } from './api-error';
import { TOAST_DURATION_MS, toast } from './toast';

/** Options a query or mutation gives in its `meta` to shape its error toast. */
export interface ErrorMeta {
  silent?: boolean;
  /** Kinds the screen shows in its own way, without the toast. */
  silentKinds?: readonly ApiErrorKind[];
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

/**
 * Whether a failure gets the generic error toast: cancellations never do, nor a refused token, which
 * ends the session with its own notice (unless the call was one made without the session).
 */
export function shouldReport(error: unknown, meta: ErrorMeta | undefined): boolean {
  if (meta?.silent) return false;
  if (!(error instanceof ApiError)) return true;
  if (meta?.silentKinds?.includes(error.kind)) return false;
  const kind = error.kind;
  switch (kind) {
    case 'canceled':
      return false;
    case 'unauthorized':
      return Boolean(error.config?.skipAuth);
    case 'network':
    case 'forbidden':
    case 'not-found':
    case 'unsupported':
    case 'conflict':
    case 'rate-limited':
    case 'invalid':
    case 'server':
    case 'unknown':
      return true;
    default:
      return unhandledKind(kind);
  }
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
