// @vitest-environment node
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { ApiError } from './api-error';
import { createServiceClient } from './clients';
import { createQueryClient } from './query-client';
import { connectSession } from './session-bridge';
import { toast } from './toast';

// A real server: /echo answers the Authorization header it saw, /reject answers 401, /drop closes
// the connection without an answer, /slow answers after a while.
let server: Server;
let base = '';
const hits = new Map<string, number>();
let beforeReject = () => {};

beforeAll(async () => {
  server = createServer((req, res) => {
    const path = (req.url ?? '').split('?')[0];
    hits.set(path, (hits.get(path) ?? 0) + 1);
    if (path === '/v1/echo')
      return res.end(JSON.stringify({ auth: req.headers.authorization ?? null, url: req.url }));
    if (path === '/v1/reject') {
      beforeReject();
      res.statusCode = 401;
      return res.end(JSON.stringify({ message: 'Error: Oturumunuzun süresi doldu.' }));
    }
    if (path === '/v1/drop') return req.socket.destroy();
    if (path === '/v1/slow') return void setTimeout(() => res.end('{}'), 2000);
    res.statusCode = 404;
    res.end();
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  base = `http://127.0.0.1:${(server.address() as AddressInfo).port}/v1`;
});
afterAll(() => new Promise<void>((resolve) => server.close(() => resolve())));
afterEach(() => hits.clear());

function session(token: string | null) {
  const onTokenRejected = vi.fn();
  const state = { token };
  connectSession({ accessToken: () => state.token, onTokenRejected });
  return { state, onTokenRejected };
}

const client = () => createServiceClient(() => base);

describe('service client', () => {
  it('joins the base, attaches the current token and drops it for skipAuth', async () => {
    session('t1');
    const api = client();
    expect((await api.get('/echo', { params: { ids: [1, 2] } })).data).toEqual({
      auth: 'Bearer t1',
      url: '/v1/echo?ids[]=1&ids[]=2',
    });
    expect(
      (await api.get('/echo', { skipAuth: true, headers: { Authorization: 'Bearer x' } })).data.auth,
    ).toBeNull();
    session(null);
    expect((await api.get('/echo')).data.auth).toBeNull();
  });

  it('refuses absolute addresses', async () => {
    session(null);
    await expect(client().get(`${base}/echo`)).rejects.toBeInstanceOf(ApiError);
  });

  it.each([
    ['the current token', 'cur', 'cur', false, 1],
    ['an older token', 'old', 'cur', false, 0],
    ['skipAuth', 'cur', 'cur', true, 0],
  ])('a 401 carrying %s ends the session that many times', async (_name, sent, current, skipAuth, calls) => {
    const { state, onTokenRejected } = session(sent);
    const api = client();
    // The token changes while the request is under way, as after a new sign-in.
    beforeReject = () => void (state.token = current);
    const error = await api.post('/reject', {}, { skipAuth }).catch((e: unknown) => e);
    expect(error).toMatchObject({ name: 'ApiError', status: 401, message: 'Oturumunuzun süresi doldu.' });
    expect(onTokenRejected).toHaveBeenCalledTimes(calls);
  });
});

describe('query cache defaults', () => {
  it('retries a query once on a network failure and never retries a mutation', async () => {
    session('t');
    const api = client();
    const cache = createQueryClient();
    const error = vi.spyOn(toast, 'error').mockImplementation(() => {});

    await expect(
      cache.fetchQuery({ queryKey: ['drop'], queryFn: ({ signal }) => api.get('/drop', { signal }) }),
    ).rejects.toMatchObject({ isNetwork: true });
    expect(hits.get('/v1/drop')).toBe(2);

    hits.clear();
    await expect(
      cache
        .getMutationCache()
        .build(cache, { mutationFn: () => api.post('/drop') })
        .execute(undefined),
    ).rejects.toBeInstanceOf(ApiError);
    expect(hits.get('/v1/drop')).toBe(1);
    expect(error).toHaveBeenCalledTimes(2);
  });

  it('collapses identical failures into one toast id and keeps cancellations and 401s silent', async () => {
    session('t');
    const api = client();
    const cache = createQueryClient();
    const error = vi.spyOn(toast, 'error').mockImplementation(() => {});

    await Promise.allSettled(
      ['a', 'b'].map((key) => cache.fetchQuery({ queryKey: [key], queryFn: () => api.get('/missing') })),
    );
    expect(error.mock.calls.map(([, options]) => options?.id)).toEqual([
      'err:İşleminizi bilinmeyen bir hatadan ötürü tamamlayamadık.',
      'err:İşleminizi bilinmeyen bir hatadan ötürü tamamlayamadık.',
    ]);

    error.mockClear();
    const pending = cache.fetchQuery({
      queryKey: ['slow'],
      queryFn: ({ signal }) => api.get('/slow', { signal }),
    });
    await new Promise((resolve) => setTimeout(resolve, 50));
    await cache.cancelQueries({ queryKey: ['slow'] });
    await pending.catch(() => {});
    await Promise.allSettled([cache.fetchQuery({ queryKey: ['gone'], queryFn: () => api.get('/reject') })]);
    await Promise.allSettled([
      cache.fetchQuery({
        queryKey: ['quiet'],
        queryFn: () => api.get('/missing'),
        meta: { silentKinds: ['not-found'] },
      }),
    ]);
    expect(error).not.toHaveBeenCalled();

    await Promise.allSettled([
      cache.fetchQuery({
        queryKey: ['own'],
        queryFn: () => api.get('/missing'),
        meta: { errorMessage: 'Liste alınamadı', errorDuration: () => 5000 },
      }),
    ]);
    expect(error).toHaveBeenCalledWith('Liste alınamadı', { id: 'err:Liste alınamadı', duration: 5000 });
  });
});
