import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { MemoryRouter } from 'react-router';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { apiClient } from '@shell/api';
import { MenuProvider } from '@shell/menu';
import { session } from '@shell/session';
import { GlobalSearch, SEARCH_DEBOUNCE_MS } from './global-search';

function renderSearch() {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  return render(
    <QueryClientProvider client={client}>
      <MemoryRouter>
        <MenuProvider>
          <GlobalSearch />
          <textarea aria-label="Not" />
        </MenuProvider>
      </MemoryRouter>
    </QueryClientProvider>,
  );
}

describe('global search', () => {
  let get: ReturnType<typeof vi.spyOn>;
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    get = vi
      .spyOn(apiClient, 'get')
      .mockResolvedValue({ data: { students: [{ id: 9, name_lastname: 'Ayşe Yılmaz' }] } });
    act(() =>
      session.signIn({
        tokens: { access: { token: 't', expires: '' }, refresh: { token: 'r', expires: '' } },
        user: { id: 1, company_id: 4, company: { id: 4, company_name: 'Deneme' }, authorization_keys: [] },
      }),
    );
  });
  afterEach(() => {
    cleanup();
    act(() => session.clear(true));
    vi.useRealTimers();
  });

  it('opens on Ctrl+K but not while typing into a text area', () => {
    renderSearch();
    fireEvent.keyDown(screen.getByRole('textbox', { name: 'Not' }), { key: 'k', ctrlKey: true });
    expect(screen.queryByRole('dialog')).toBeNull();
    fireEvent.keyDown(window, { key: 'K', metaKey: true });
    expect(screen.getByRole('dialog', { name: 'Arama' })).toBeTruthy();
  });

  it('asks the service only from two characters and once typing pauses for 350 ms', async () => {
    renderSearch();
    fireEvent.keyDown(window, { key: 'k', ctrlKey: true });
    const input = screen.getByRole('searchbox', { name: 'Ara' });
    fireEvent.change(input, { target: { value: ' a ' } });
    expect(screen.getByText('Aramak için en az 2 karakter yazın.')).toBeTruthy();
    await act(async () => vi.advanceTimersByTime(1000));
    expect(get).not.toHaveBeenCalled();

    fireEvent.change(input, { target: { value: 'ay' } });
    await act(async () => vi.advanceTimersByTime(200));
    fireEvent.change(input, { target: { value: 'ayş' } });
    await act(async () => vi.advanceTimersByTime(SEARCH_DEBOUNCE_MS - 1));
    expect(get).not.toHaveBeenCalled();
    await act(async () => vi.advanceTimersByTime(1));
    expect(get).toHaveBeenCalledTimes(1);
    expect(get.mock.calls[0]?.[0]).toBe('/search/global');
    expect((get.mock.calls[0]?.[1] as { params: unknown }).params).toEqual({ company_id: 4, q: 'ayş' });
    await act(async () => vi.advanceTimersByTimeAsync(50));
    expect(screen.getByRole('region', { name: 'Öğrenciler' }).textContent).toContain('Ayşe Yılmaz');
  });
});
