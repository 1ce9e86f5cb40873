// @vitest-environment node
import { createServer, type IncomingMessage, type Server, type ServerResponse } from 'node:http';
import type { AddressInfo } from 'node:net';
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { queryClient, toast } from '../api';
import { platform } from '../platform';
import { session } from './session';
import {
  applyPasswordChange,
  bootstrap,
  completeSignIn,
  refreshSessionUser,
  signOut,
  switchBranch,
} from './session-actions';
import { registerSessionNavigator } from './session-navigation';

const target = vi.hoisted(() => ({ base: '' }));
vi.mock('../settings', () => ({ getSettings: () => ({ apiUrl: target.base, omrApiUrl: target.base }) }));

// A real HTTP server whose answers each test scripts, in order, per path.
type Handler = (req: IncomingMessage, res: ServerResponse, body: string) => void;
const script = new Map<string, Handler[]>();
const hits = new Map<string, number>();
let server: Server;

const json =
  (status: number, body: unknown): Handler =>
  (_req, res) => {
    res.statusCode = status;
    res.setHeader('content-type', 'application/json');
    res.end(JSON.stringify(body));
  };
const drop: Handler = (req) => req.socket.destroy();
const later =
  (ms: number, handler: Handler): Handler =>
  (req, res, body) =>
    void setTimeout(() => handler(req, res, body), ms);

beforeAll(async () => {
  server = createServer((req, res) => {
    let body = '';
    req.on('data', (chunk) => (body += chunk));
    req.on('end', () => {
      const path = (req.url ?? '').split('?')[0].replace(/^\/v1/, '');
      hits.set(path, (hits.get(path) ?? 0) + 1);
      const queue = script.get(path) ?? [];
      const handler = queue.length > 1 ? queue.shift()! : queue[0];
      if (handler) handler(req, res, body);
      else json(404, { message: 'Bulunamadı' })(req, res, body);
    });
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  target.base = `http://127.0.0.1:${(server.address() as AddressInfo).port}/v1`;
});
afterAll(() => new Promise<void>((resolve) => server.close(() => resolve())));

const moves: { to: string; state: unknown }[] = [];
let location = { pathname: '/finance/payments', search: '?page=2', hash: '#top' };
registerSessionNavigator({
  navigate: (to, options) => moves.push({ to, state: options?.state }),
  location: () => location,
});

const tokens = (token: string) => ({
  access: { token, expires: '2030' },
  refresh: { token: `r-${token}`, expires: '2031' },
});
const user = (companyId: number, extra: object = {}) => ({
  id: 5,
  company_id: companyId,
  company: { id: companyId, company_name: `Şube ${companyId}` },
  authorization_keys: ['ROLE_DASHBOARD'],
  ...extra,
});

beforeEach(() => {
  session.clear(true);
  platform.storage.remove('kelvora.legacy-imported');
  script.clear();
  hits.clear();
  moves.length = 0;
  location = { pathname: '/finance/payments', search: '?page=2', hash: '#top' };
  vi.spyOn(toast, 'error').mockImplementation(() => {});
  vi.spyOn(console, 'warn').mockImplementation(() => {});
});

describe('refreshSessionUser', () => {
  beforeEach(() => session.signIn({ tokens: tokens('t'), user: user(1), site: { engine: 'v2' } }));

  it.each([
    ['a fresh object', [json(200, user(1, { name: 'Ayşe' }))], 'fresh', 1],
    ['an answer that is not an object', [json(200, [user(1)])], 'kept', 1],
    ['a refusal', [json(403, { message: 'Yasak' })], 'kept', 1],
    ['two server errors', [json(500, {}), json(502, {})], 'unreachable', 2],
    ['a server error, then an answer', [json(503, {}), json(200, user(1))], 'fresh', 2],
    ['a dropped connection, then an answer', [drop, json(200, user(1))], 'fresh', 2],
  ])('%s gives %s after %i requests', async (_name, answers, status, requests) => {
    script.set('/company/list', answers);
    const result = await refreshSessionUser();
    expect(result.status).toBe(status);
    expect(hits.get('/company/list')).toBe(requests);
    expect(session.get().tokens?.access.token).toBe('t');
  });

  it('applies the fresh user, keeping the website flags of sign-in', async () => {
    script.set('/company/list', [json(200, user(1, { name: 'Ayşe', authorization_keys: ['ROLE_X'] }))]);
    await refreshSessionUser();
    expect(session.get().user).toMatchObject({ name: 'Ayşe', site: { engine: 'v2', has_v2_pages: false } });
    expect([...session.get().permissions]).toEqual(['ROLE_X']);
    expect(platform.storage.get<{ user: { name: string } }>('kelvora.session.v1')?.user.name).toBe('Ayşe');
  });

  it('gives up at its deadline', async () => {
    script.set('/company/list', [later(3000, json(200, user(1)))]);
    // Without the deadline the late answer would arrive and count as fresh.
    expect((await refreshSessionUser(150)).status).toBe('unreachable');
  });

  it('changes nothing when the token changed meanwhile or a later call already applied', async () => {
    script.set('/company/list', [later(100, json(200, user(1, { name: 'Eski' })))]);
    const stale = refreshSessionUser();
    session.setTokens(tokens('t2'));
    expect((await stale).status).toBe('superseded');
    expect(session.get().user?.name).toBeUndefined();

    script.set('/company/list', [
      later(150, json(200, user(1, { name: 'Yavaş' }))),
      json(200, user(1, { name: 'Hızlı' })),
    ]);
    const slow = refreshSessionUser();
    await vi.waitFor(() => expect(hits.get('/company/list')).toBe(2));
    expect((await refreshSessionUser()).status).toBe('fresh');
    expect((await slow).status).toBe('superseded');
    expect(session.get().user?.name).toBe('Hızlı');
  });

  it('passes a 401 on after the session has ended, remembering the page', async () => {
    script.set('/company/list', [json(401, { message: 'Oturumunuz sona erdi.' })]);
    await expect(refreshSessionUser()).rejects.toMatchObject({ status: 401 });
    expect(session.get()).toMatchObject({ phase: 'anonymous', tokens: null });
    expect(moves).toEqual([{ to: '/auth/login', state: { from: '/finance/payments?page=2#top' } }]);
    expect(toast.error).toHaveBeenCalledWith('Oturumunuz sona erdi.', { id: 'session-expired' });
  });

  it('fails without a session', async () => {
    session.clear(false);
    await expect(refreshSessionUser()).rejects.toThrow('refreshSessionUser: oturum yok.');
  });
});

describe('ending the session', () => {
  it('shows one toast and one move for a burst of rejected requests', async () => {
    completeSignIn({ tokens: tokens('t'), user: user(1) });
    script.set('/company/list', [json(200, user(1))]);
    await vi.waitFor(() => expect(hits.get('/company/list')).toBe(1));
    script.set('/students', [later(20, json(401, { message: 'Oturum süresi doldu.' }))]);
    platform.secretStore.set('gib', 'portal-secret');
    queryClient.setQueryData(['students', 1], ['Ali']);
    const { apiClient } = await import('../api');
    await Promise.allSettled([apiClient.get('/students'), apiClient.get('/students')]);
    expect(moves).toHaveLength(1);
    expect(toast.error).toHaveBeenCalledTimes(1);
    expect(platform.secretStore.get('gib')).toBeNull();
    expect(queryClient.getQueryData(['students', 1])).toBeUndefined();
    expect(platform.storage.get('kelvora.session.v1')).toBeNull();
  });

  it('does not remember sign-in pages', async () => {
    session.signIn({ tokens: tokens('t'), user: user(1) });
    location = { pathname: '/logout', search: '', hash: '' };
    script.set('/company/list', [json(401, {})]);
    await refreshSessionUser().catch(() => {});
    expect(moves).toEqual([{ to: '/auth/login', state: undefined }]);
  });

  it('signOut forgets the earlier panel record, the secrets and the cache', () => {
    session.signIn({ tokens: tokens('t'), user: user(1) });
    platform.storage.setRaw('persist:root', '{}');
    platform.secretStore.set('gib', 'portal-secret');
    signOut();
    expect(platform.storage.getRaw('persist:root')).toBeNull();
    expect(platform.secretStore.get('gib')).toBeNull();
    expect(session.isSigningOut()).toBe(true);
    expect(moves.at(-1)?.to).toBe('/auth/login');
  });
});

describe('bootstrap', () => {
  const legacy = JSON.stringify({ auth: { isAuthorized: true, tokens: tokens('old'), user: user(3) } });

  it('imports the earlier panel record once, and never again after sign-out', async () => {
    platform.storage.setRaw('persist:root', legacy);
    script.set('/company/list', [json(200, user(3))]);
    bootstrap();
    expect(session.get()).toMatchObject({ phase: 'restoring', tokens: tokens('old') });
    await vi.waitFor(() => expect(session.get().phase).toBe('ready'));
    expect(platform.storage.get('kelvora.session.v1')).toMatchObject({ v: 1, tokens: tokens('old') });

    signOut();
    platform.storage.setRaw('persist:root', legacy);
    bootstrap();
    expect(session.get().phase).toBe('anonymous');
  });

  it('ignores a corrupt record and opens with the stored user when the service is unreachable', async () => {
    platform.storage.set('kelvora.legacy-imported', true);
    platform.storage.setRaw('kelvora.session.v1', '{not json');
    bootstrap();
    expect(session.get().phase).toBe('anonymous');

    platform.storage.set('kelvora.session.v1', { v: 1, tokens: tokens('stored'), user: user(4) });
    script.set('/company/list', [drop, drop, json(200, user(4, { name: 'Sonra' }))]);
    bootstrap();
    await vi.waitFor(() => expect(session.get()).toMatchObject({ phase: 'ready', user: { name: 'Sonra' } }));
    expect(hits.get('/company/list')).toBe(3);
  });

  it('ends a restored session without a toast when its token is refused', async () => {
    platform.storage.set('kelvora.session.v1', { v: 1, tokens: tokens('expired'), user: user(4) });
    script.set('/company/list', [json(401, { message: 'Geçersiz' })]);
    bootstrap();
    await vi.waitFor(() => expect(session.get().phase).toBe('anonymous'));
    expect(toast.error).not.toHaveBeenCalled();
    expect(moves.at(-1)?.to).toBe('/auth/login');
  });
});

describe('switchBranch', () => {
  it('runs one switch at a time and leaves nothing of the former branch', async () => {
    session.signIn({ tokens: tokens('t'), user: user(1, { branches: [{ id: 2 }] }) });
    queryClient.setQueryData(['classes', 1], ['9-A']);
    platform.secretStore.set('gib', 'portal-secret');
    let sent: Record<string, unknown> = {};
    script.set('/auth/change/branch', [
      later(50, (req, res, body) => {
        sent = JSON.parse(body);
        json(200, { tokens: tokens('t-branch'), user: user(2) })(req, res, body);
      }),
    ]);
    script.set('/company/list', [json(200, user(2))]);
    const first = switchBranch({ id: 2, company_name: 'Şube 2' });
    expect(session.get().phase).toBe('switching');
    await switchBranch({ id: 3 });
    await first;
    expect(hits.get('/auth/change/branch')).toBe(1);
    expect(sent).toMatchObject({ id: 5, company_id: 2, company: { id: 2, company_name: 'Şube 2' } });
    expect(session.get()).toMatchObject({
      phase: 'ready',
      tokens: tokens('t-branch'),
      user: { company_id: 2 },
    });
    expect(queryClient.getQueryData(['classes', 1])).toBeUndefined();
    expect(platform.secretStore.get('gib')).toBeNull();
    expect(moves.at(-1)?.to).toBe('/dashboard');
  });

  it('applies nothing when the session changed while the call ran, and reports failures', async () => {
    session.signIn({ tokens: tokens('t'), user: user(1) });
    script.set('/auth/change/branch', [later(50, json(200, { tokens: tokens('x'), user: user(2) }))]);
    const running = switchBranch({ id: 2 });
    signOut();
    await running;
    expect(session.get().phase).toBe('anonymous');

    session.signIn({ tokens: tokens('t'), user: user(1) });
    script.set('/auth/change/branch', [json(409, { message: 'Şube kapalı.' })]);
    await switchBranch({ id: 2 });
    expect(toast.error).toHaveBeenCalledWith('Şube kapalı.');
    expect(session.get()).toMatchObject({ phase: 'ready', user: { company_id: 1 } });
    await expect(async () => {
      session.clear(false);
      await switchBranch({ id: 2 });
    }).rejects.toThrow('switchBranch: oturum yok.');
  });
});

describe('applyPasswordChange', () => {
  it.each([
    ['both new tokens', { tokens: tokens('yeni') }, 'yeni'],
    ['an empty refresh token', { tokens: { ...tokens('yeni'), refresh: { token: '', expires: '' } } }, 't'],
    ['no tokens', {}, 't'],
  ])('%s: keeps the right tokens and drops the notice', (_name, answer, expected) => {
    session.signIn({ tokens: tokens('t'), user: user(1, { password_update_recommended: true }) });
    applyPasswordChange(answer);
    expect(session.get().tokens?.access.token).toBe(expected);
    expect(session.get().user?.password_update_recommended).toBe(false);
  });
});
