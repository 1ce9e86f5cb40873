import { AxiosError, AxiosHeaders, CanceledError, type InternalAxiosRequestConfig } from 'axios';
import { describe, expect, it } from 'vitest';
import { ApiError, DEFAULT_ERROR_TEXT, errorText, isTransient, toApiError } from './api-error';

const config = { method: 'get', url: '/x', headers: new AxiosHeaders() } as InternalAxiosRequestConfig;

function responseError(status: number, data: unknown) {
  return new AxiosError(
    'Request failed',
    'ERR_BAD_RESPONSE',
    config,
    {},
    {
      status,
      statusText: '',
      headers: {},
      config,
      data,
    },
  );
}

const bytes = (text: string) => new TextEncoder().encode(text);

describe('toApiError', () => {
  it.each([
    [
      'object with stacked prefixes',
      { message: 'Error: Error:  Kayıt bulunamadı.', code: 12 },
      'Kayıt bulunamadı.',
      12,
    ],
    ['blank message', { message: '   ' }, DEFAULT_ERROR_TEXT, undefined],
    ['only a prefix', { message: 'Error: ' }, DEFAULT_ERROR_TEXT, undefined],
    ['non-numeric code', { message: 'Yasak', code: '7' }, 'Yasak', undefined],
    ['plain text', 'Bad Gateway', DEFAULT_ERROR_TEXT, undefined],
    ['JSON text', '{"message":"Yetkiniz yok."}', 'Yetkiniz yok.', undefined],
    ['array body', [{ message: 'x' }], DEFAULT_ERROR_TEXT, undefined],
    ['blob body', new Blob(['{"message":"Dosya bulunamadı."}']), 'Dosya bulunamadı.', undefined],
    ['typed array body', bytes('{"message":"Şube kapalı."}'), 'Şube kapalı.', undefined],
    ['array buffer body', bytes('{"message":"Çakışma"}').buffer, 'Çakışma', undefined],
  ])('%s', async (_name, body, message, code) => {
    const error = await toApiError(responseError(403, body));
    expect(error).toBeInstanceOf(ApiError);
    expect(error).toMatchObject({
      name: 'ApiError',
      message,
      status: 403,
      code,
      isNetwork: false,
      isCanceled: false,
    });
    expect(error.config).toMatchObject({ method: 'get', url: '/x' });
  });

  it('keeps a text body as data', async () => {
    expect((await toApiError(responseError(502, 'Bad Gateway'))).data).toBe('Bad Gateway');
  });

  it('marks a failure without a response as a network error', async () => {
    const refused = new AxiosError('Network Error', 'ERR_NETWORK', config, {});
    expect(await toApiError(refused)).toMatchObject({
      isNetwork: true,
      message: DEFAULT_ERROR_TEXT,
      status: undefined,
    });
    const unsent = new AxiosError('bad config', 'ERR_BAD_OPTION', config);
    expect((await toApiError(unsent)).isNetwork).toBe(false);
  });

  it.each([
    ['the client cancellation', new CanceledError(undefined, undefined, config)],
    ['an AbortError', Object.assign(new Error('aborted'), { name: 'AbortError' })],
  ])('marks %s as cancelled', async (_name, failure) => {
    expect(await toApiError(failure)).toMatchObject({
      isCanceled: true,
      isNetwork: false,
      message: DEFAULT_ERROR_TEXT,
    });
  });

  it('returns an ApiError unchanged and wraps anything else', async () => {
    const existing = new ApiError({ message: 'Hazır' });
    expect(await toApiError(existing)).toBe(existing);
    const cause = new TypeError('boom');
    expect(await toApiError(cause)).toMatchObject({ message: DEFAULT_ERROR_TEXT, cause });
  });
});

describe('ApiError kind', () => {
  it.each([
    [400, 'invalid'],
    [401, 'unauthorized'],
    [403, 'forbidden'],
    [404, 'not-found'],
    [409, 'conflict'],
    [413, 'invalid'],
    [422, 'invalid'],
    [429, 'rate-limited'],
    [431, 'invalid'],
    [500, 'server'],
    [501, 'unsupported'],
    [503, 'server'],
  ])('an answer with status %i is %s', async (status, kind) => {
    expect((await toApiError(responseError(status, { message: 'x' }))).kind).toBe(kind);
  });

  it.each([
    ['no answer', new AxiosError('Network Error', 'ERR_NETWORK', config, {}), 'network'],
    ['a request never sent', new AxiosError('bad config', 'ERR_BAD_OPTION', config), 'unknown'],
    ['a cancellation', new CanceledError(undefined, undefined, config), 'canceled'],
    ['a thrown TypeError', new TypeError('boom'), 'unknown'],
  ])('%s is %s', async (_name, failure, kind) => {
    expect((await toApiError(failure)).kind).toBe(kind);
  });

  it('retries later only what may pass then', () => {
    const transient = (['network', 'server', 'forbidden', 'invalid', 'conflict', 'canceled'] as const).filter(
      isTransient,
    );
    expect(transient).toEqual(['network', 'server']);
  });
});

describe('errorText', () => {
  it.each([
    [new ApiError({ message: 'Kayıt silindi' }), 'Kayıt silindi'],
    [new ApiError({ message: '  ' }), DEFAULT_ERROR_TEXT],
    [new Error('raw internals'), DEFAULT_ERROR_TEXT],
    [null, DEFAULT_ERROR_TEXT],
  ])('%s', (error, expected) => {
    expect(errorText(error)).toBe(expected);
  });
});
