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

export interface ApiErrorInit {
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
    this.isNetwork = init.isNetwork ?? false;
    this.isCanceled = init.isCanceled ?? false;
    this.cause = init.cause;
  }
}

export function isApiError(value: unknown): value is ApiError {
  return value instanceof ApiError;
}

/** 403: the user may not do this; pages show their forbidden state. */
export const isForbidden = (error: unknown) => error instanceof ApiError && error.status === 403;

/** 404 or 501: the feature or record is not available; pages show their unavailable state. */
export const isUnavailable = (error: unknown) =>
  error instanceof ApiError && (error.status === 404 || error.status === 501);

/** 409: the record changed since it was loaded. */
export const isConflict = (error: unknown) => error instanceof ApiError && error.status === 409;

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
