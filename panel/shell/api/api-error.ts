import { AxiosError, isCancel } from 'axios';

export const DEFAULT_ERROR_TEXT = 'İşleminizi bilinmeyen bir hatadan ötürü tamamlayamadık.';

/** What is kept of the request that failed, for diagnostics and the session-ending rule. */
export interface RequestDescription {
  method?: string;
  url?: string;
  baseURL?: string;
  headers?: Record<string, unknown>;
  skipAuth?: boolean;
}

/**
 * What went wrong, in the terms screens decide on. The set is closed: every place that acts on a kind
 * switches over all of them, so a new kind fails the type check until each of those places handles it.
 */
export type ApiErrorKind =
  /** The request was abandoned (a newer one replaced it, the page went away). */
  | 'canceled'
  /** No answer came back: the service is unreachable or the connection dropped. */
  | 'network'
  /** 401: the session's token was refused. */
  | 'unauthorized'
  /** 403: the user may not do this. */
  | 'forbidden'
  /** 404: the record or the address does not exist. */
  | 'not-found'
  /** 501: the service does not offer this here. */
  | 'unsupported'
  /** 409: the record changed since it was loaded. */
  | 'conflict'
  /** 429: too many attempts; the message says how long to wait. */
  | 'rate-limited'
  /** Any other 4xx: the input or a rule was refused; the message says why. */
  | 'invalid'
  /** A 5xx other than 501. */
  | 'server'
  /** Anything else: a request that could not be sent, a non-HTTP failure. */
  | 'unknown';

/** The kind of an answered request by its status. */
export function kindOfStatus(status: number): ApiErrorKind {
  switch (status) {
    case 401:
      return 'unauthorized';
    case 403:
      return 'forbidden';
    case 404:
      return 'not-found';
    case 409:
      return 'conflict';
    case 429:
      return 'rate-limited';
    case 501:
      return 'unsupported';
  }
  if (status >= 400 && status < 500) return 'invalid';
  if (status >= 500 && status < 600) return 'server';
  return 'unknown';
}

/** Whether trying again later may succeed: no answer, or a 5xx from the service. */
export function isTransient(kind: ApiErrorKind): boolean {
  switch (kind) {
    case 'network':
    case 'server':
    case 'unsupported':
      return true;
    case 'canceled':
    case 'unauthorized':
    case 'forbidden':
    case 'not-found':
    case 'conflict':
    case 'rate-limited':
    case 'invalid':
    case 'unknown':
      return false;
    default:
      return unhandledKind(kind);
  }
}

/** The `default` branch of a switch over every kind: reached only when a kind is left out. */
export function unhandledKind(kind: never): never {
  throw new Error(`ApiError: işlenmeyen hata türü ${String(kind)}`);
}

export interface ApiErrorInit {
  /** Derived from the other fields unless given. */
  kind?: ApiErrorKind;
  message?: string;
  status?: number;
  code?: number;
  data?: unknown;
  config?: RequestDescription;
  isNetwork?: boolean;
  isCanceled?: boolean;
  cause?: unknown;
}

/** The one error type of every service call; `message` is Turkish and ready to show. */
export class ApiError extends Error {
  override readonly name = 'ApiError';
  readonly kind: ApiErrorKind;
  /** The answer's status, for diagnostics; screens decide on `kind`. */
  readonly status?: number;
  readonly code?: number;
  readonly data?: unknown;
  readonly config?: RequestDescription;
  readonly isNetwork: boolean;
  readonly isCanceled: boolean;
  override readonly cause?: unknown;

  constructor(init: ApiErrorInit = {}) {
    super(init.message && init.message.trim() ? init.message : DEFAULT_ERROR_TEXT);
    this.status = init.status;
    this.code = init.code;
    this.data = init.data;
    this.config = init.config;
    this.kind =
      init.kind ??
      (init.isCanceled
        ? 'canceled'
        : init.isNetwork
          ? 'network'
          : init.status !== undefined
            ? kindOfStatus(init.status)
            : 'unknown');
    this.isNetwork = this.kind === 'network';
    this.isCanceled = this.kind === 'canceled';
    this.cause = init.cause;
  }
}

/** Whether the failure is an `ApiError` of one of the kinds. */
export function hasKind(error: unknown, ...kinds: readonly ApiErrorKind[]): error is ApiError {
  return error instanceof ApiError && kinds.includes(error.kind);
}

export function isApiError(value: unknown): value is ApiError {
  return value instanceof ApiError;
}

/** The user may not do this; pages show their forbidden state. */
export const isForbidden = (error: unknown) => hasKind(error, 'forbidden');

/** The feature or record is not available; pages show their unavailable state. */
export const isUnavailable = (error: unknown) => hasKind(error, 'not-found', 'unsupported');

/** The record changed since it was loaded. */
export const isConflict = (error: unknown) => hasKind(error, 'conflict');

/** The service's own message, or the caller's fallback when the failure carried none. */
export function serviceMessage(error: unknown, fallback: string): string {
  return error instanceof ApiError && error.message !== DEFAULT_ERROR_TEXT ? error.message : fallback;
}

/** The text to show for any failure: the error's own message when it has one. */
export function errorText(error: unknown): string {
  if (error instanceof ApiError && error.message.trim()) return error.message;
  return DEFAULT_ERROR_TEXT;
}

/** Removes every leading "Error:" prefix the service may have stacked onto its message. */
export function cleanServiceMessage(message: string): string {
  return message.replace(/^(?:Error:\s*)+/, '').trim();
}

function isBytes(value: unknown): value is ArrayBuffer | ArrayBufferView {
  return value instanceof ArrayBuffer || ArrayBuffer.isView(value);
}

function parseText(text: string): unknown {
  try {
    return JSON.parse(text);
  } catch {
    return text;
  }
}

/** Decodes an error body: bytes are read as UTF-8, text is parsed as JSON when it parses. */
export async function decodeErrorBody(body: unknown): Promise<unknown> {
  try {
    if (typeof Blob !== 'undefined' && body instanceof Blob) return parseText(await body.text());
    if (isBytes(body)) {
      const view =
        body instanceof ArrayBuffer
          ? new Uint8Array(body)
          : new Uint8Array(body.buffer, body.byteOffset, body.byteLength);
      return parseText(new TextDecoder('utf-8').decode(view));
    }
    if (typeof body === 'string') return parseText(body);
    return body;
  } catch {
    return undefined;
  }
}

function messageOf(body: unknown): string | undefined {
  if (body && typeof body === 'object' && !Array.isArray(body)) {
    const message = (body as { message?: unknown }).message;
    if (typeof message === 'string') return cleanServiceMessage(message) || undefined;
  }
  return undefined;
}

function codeOf(body: unknown): number | undefined {
  if (body && typeof body === 'object' && !Array.isArray(body)) {
    const code = (body as { code?: unknown }).code;
    if (typeof code === 'number' && Number.isFinite(code)) return code;
  }
  return undefined;
}

// An error may end up in a log; the access token it was sent with must not.
function withoutSecrets(headers: Record<string, unknown>): Record<string, unknown> {
  const copy = { ...headers };
  for (const key of Object.keys(copy)) {
    if (key.toLowerCase() === 'authorization' && typeof copy[key] === 'string') copy[key] = 'Bearer ***';
  }
  return copy;
}

export function describeRequest(config: unknown): RequestDescription | undefined {
  if (!config || typeof config !== 'object') return undefined;
  const c = config as Record<string, unknown>;
  const rawHeaders = c.headers as
    { toJSON?: () => Record<string, unknown> } | Record<string, unknown> | undefined;
  const headers =
    rawHeaders && typeof (rawHeaders as { toJSON?: unknown }).toJSON === 'function'
      ? (rawHeaders as { toJSON: () => Record<string, unknown> }).toJSON()
      : (rawHeaders as Record<string, unknown> | undefined);
  return {
    method: typeof c.method === 'string' ? c.method : undefined,
    url: typeof c.url === 'string' ? c.url : undefined,
    baseURL: typeof c.baseURL === 'string' ? c.baseURL : undefined,
    headers: headers ? withoutSecrets(headers) : undefined,
    skipAuth: c.skipAuth === true,
  };
}

const NETWORK_CODES = new Set(['ERR_NETWORK', 'ECONNABORTED', 'ETIMEDOUT']);

/** Turns any failure into an `ApiError`. */
export async function toApiError(failure: unknown): Promise<ApiError> {
  if (failure instanceof ApiError) return failure;

  const asAxios = failure instanceof AxiosError ? failure : undefined;
  if (
    isCancel(failure) ||
    (failure instanceof Error && failure.name === 'AbortError') ||
    asAxios?.code === 'ERR_CANCELED'
  ) {
    const config = (failure as { config?: unknown }).config;
    return new ApiError({ isCanceled: true, config: describeRequest(config), cause: failure });
  }

  if (asAxios) {
    const config = describeRequest(asAxios.config);
    if (asAxios.response) {
      const data = await decodeErrorBody(asAxios.response.data);
      return new ApiError({
        message: messageOf(data),
        status: asAxios.response.status,
        code: codeOf(data),
        data,
        config,
        cause: failure,
      });
    }
    const isNetwork = NETWORK_CODES.has(asAxios.code ?? '') || asAxios.request != null;
    return new ApiError({ config, isNetwork, cause: failure });
  }

  return new ApiError({ cause: failure });
}
