import { act, cleanup, render } from '@testing-library/react';
import { createMemoryRouter, RouterProvider } from 'react-router';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { useListParams, type ListParams, type ListParamsOptions } from './use-list-params';

type Params = { page: number; limit: number; sortBy: string; search: string; classes: (number | string)[] };
const defaults: Params = { page: 1, limit: 10, sortBy: '', search: '', classes: [] };

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

function mount(options: Partial<ListParamsOptions<Params>>, entry = '/list') {
  const seen: (Params | null)[] = [];
  const handle: { list?: ListParams<Params> } = {};
  function Screen() {
    const list = useListParams<Params>({ defaults, ...options });
    handle.list = list;
    if (seen[seen.length - 1] !== list.applied) seen.push(list.applied);
    return null;
  }
  const router = createMemoryRouter([{ path: '/list', element: <Screen /> }], { initialEntries: [entry] });
  render(<RouterProvider router={router} />);
  return { list: () => handle.list!, seen, router };
}

describe('useListParams', () => {
  it('applies a debounced search once, 400 ms after the last key; Enter applies at once', () => {
    vi.useFakeTimers();
    const { list, seen } = mount({ debounceKeys: ['search'] });
    for (const text of ['a', 'ab', 'abc']) {
      act(() => list().set('search', text));
      act(() => vi.advanceTimersByTime(300));
    }
    expect(seen).toHaveLength(1);
    act(() => vi.advanceTimersByTime(100));
    expect(seen.map((p) => p?.search)).toEqual(['', 'abc']);
    act(() => list().set('search', 'abcd'));
    act(() => void list().apply());
    act(() => vi.advanceTimersByTime(1000));
    expect(seen.map((p) => p?.search)).toEqual(['', 'abc', 'abcd']);
  });

  it('waits for apply in manual mode, resets at once and keeps equal values as the same object', () => {
    const { list, seen } = mount({});
    act(() => list().set('classes', [3]));
    expect(list().isDirty).toBe(true);
    expect(seen).toHaveLength(1);
    act(() => void list().apply());
    expect(list().applied?.classes).toEqual([3]);
    let changed = true;
    act(() => void (changed = list().apply()));
    expect(changed).toBe(false);
    act(() => list().reset());
    expect(list().applied).toEqual(defaults);
  });

  it('does not apply before the first run when initialApply is off', () => {
    const { list } = mount({ initialApply: false });
    act(() => list().setPage(3));
    expect(list().applied).toBeNull();
    expect(list().page).toBe(3);
  });

  it('mirrors the applied values (list elements of an empty default as text) into the address and reads them back on back and forward', async () => {
    const { list, router } = mount({ urlSync: true, urlMode: 'push' }, '/list?classes=5&page=2');
    expect(list().applied).toMatchObject({ classes: ['5'], page: 2 });
    act(() => list().set('classes', ['3']));
    act(() => void list().apply());
    expect(router.state.location.search).toBe('?classes=3');
    act(() => list().setPage(4));
    expect(router.state.location.search).toBe('?page=4&classes=3');
    await act(() => router.navigate(-1));
    expect(list().applied).toMatchObject({ classes: ['3'], page: 1 });
    await act(() => router.navigate(-1));
    expect(list().applied).toMatchObject({ classes: ['5'], page: 2 });
    expect(list().draft.classes).toEqual(['5']);
  });
});

describe('useReportParams', () => {
  it('refuses a run whose filters fail validation and counts every accepted run', async () => {
    const { useReportParams } = await import('./use-report-params');
    const { toast } = await import('@shell/api');
    const error = vi.spyOn(toast, 'error');
    type Report = { from: string; to: string };
    const handle: { report?: ReturnType<typeof useReportParams<Report>> } = {};
    function Screen() {
      handle.report = useReportParams<Report>({
        defaults: { from: '', to: '' },
        validate: (draft) => (draft.from === '' ? 'Başlangıç tarihi seçin' : null),
      });
      return null;
    }
    const router = createMemoryRouter([{ path: '/', element: <Screen /> }]);
    render(<RouterProvider router={router} />);
    act(() => void handle.report!.apply());
    expect(error).toHaveBeenCalledWith('Başlangıç tarihi seçin');
    expect(handle.report!.applied).toBeNull();
    act(() => handle.report!.set('from', '2024-01-01'));
    act(() => void handle.report!.apply());
    const first = handle.report!.applied;
    act(() => void handle.report!.apply());
    expect(handle.report!.applied).toBe(first);
    expect(handle.report!.runCount).toBe(2);
  });
});
