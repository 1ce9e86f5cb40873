import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, cleanup, render } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { apiClient } from '@shell/api';
import * as settings from '@shell/settings';
import { session } from '@shell/session';
import { useUnreadCounts } from './use-unread-counts';

function Counter() {
  useUnreadCounts();
  return null;
}

describe('useUnreadCounts', () => {
  let get: ReturnType<typeof vi.spyOn>;
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval'] });
    get = vi
      .spyOn(apiClient, 'get')
      .mockResolvedValue({ data: { messages_unread_count: 1, notifications_unread_count: 0 } });
    act(() =>
      session.signIn({
        tokens: { access: { token: 't', expires: '' }, refresh: { token: 'r', expires: '' } },
        user: { id: 7, company_id: 3, company: { id: 3, company_name: 'Deneme' }, authorization_keys: [] },
      }),
    );
  });
  afterEach(() => {
    cleanup();
    act(() => session.clear(true));
    vi.useRealTimers();
  });

  function mount(pollMs: number) {
    const real = settings.getSettings();
    vi.spyOn(settings, 'getSettings').mockReturnValue({ ...real, unreadsPollMs: pollMs });
    const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
    render(
      <QueryClientProvider client={client}>
        <Counter />
        <Counter />
      </QueryClientProvider>,
    );
  }

  it.each([
    [60000, 3],
    [0, 1],
  ])(
    'with a poll of %d ms asks %d times in two and a half minutes, for two header buttons',
    async (pollMs, calls) => {
      mount(pollMs);
      await act(async () => vi.advanceTimersByTimeAsync(150_000));
      expect(get).toHaveBeenCalledTimes(calls);
      expect(get.mock.calls[0]?.[0]).toBe('/unreads/list');
      expect((get.mock.calls[0]?.[1] as { params: unknown }).params).toEqual({ company_id: 3, user_id: 7 });
    },
  );
});
