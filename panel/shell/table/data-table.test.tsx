import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { MemoryRouter } from 'react-router';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { useState } from 'react';
import { session } from '@shell/session';
import { column } from './columns';
import { DataTable } from './data-table';
import type { RowAction } from './row-actions';

type Row = { id: number; name: string };
const rows: Row[] = Array.from({ length: 25 }, (_, i) => ({ id: i + 1, name: `Öğrenci ${i + 1}` }));
const columns = [column.text<Row>('name', 'Adı Soyadı', { sortable: true })];

afterEach(() => {
  cleanup();
  session.clear(true);
});

const signInWith = (keys: string[]) =>
  act(() =>
    session.signIn({
      tokens: { access: { token: 'a', expires: '' }, refresh: { token: 'r', expires: '' } },
      user: { id: 1, company_id: 1, company: { id: 1 }, authorization_keys: keys },
    }),
  );

describe('DataTable row actions', () => {
  const actions: RowAction<Row>[] = [
    { key: 'edit', label: 'Düzenle', onSelect: vi.fn() },
    { key: 'print', label: 'Yazdır', onSelect: vi.fn() },
    { key: 'delete', label: 'Sil', tone: 'destructive', permission: 'ROLE_X_DELETE', onSelect: vi.fn() },
  ];

  it.each([
    ['three allowed actions share one menu', ['ROLE_X_DELETE'], 1, 0],
    ['a forbidden one leaves two buttons', [], 0, 2],
  ])('%s', (_name, keys, menus, buttons) => {
    signInWith(keys);
    const onRowClick = vi.fn();
    render(
      <DataTable columns={columns} data={rows.slice(0, 1)} rowActions={actions} onRowClick={onRowClick} />,
    );
    const row = screen.getAllByRole('row')[1]!;
    expect(within(row).queryAllByRole('button', { name: 'İşlemler' })).toHaveLength(menus);
    const named = within(row).queryAllByRole('button', { name: /Düzenle|Yazdır/ });
    expect(named).toHaveLength(buttons);
    if (buttons) {
      fireEvent.click(named[0]!);
      expect(actions[0]!.onSelect).toHaveBeenCalledWith(rows[0]);
      expect(onRowClick).not.toHaveBeenCalled();
    }
  });

  it.each([
    ['two long-labelled actions', { key: 'password', label: 'Şifre Belirleme Bağlantısı Gönder' }],
    ['an action that asks for the menu', { key: 'send', label: 'Gönder', menu: true }],
  ])('opens %s from the menu instead of side by side', (_, second) => {
    signInWith([]);
    const long: RowAction<Row>[] = [
      { key: 'edit', label: 'Güncelle', onSelect: vi.fn() },
      { ...second, onSelect: vi.fn() },
    ];
    render(<DataTable columns={columns} data={rows.slice(0, 1)} rowActions={long} />);
    const row = screen.getAllByRole('row')[1]!;
    expect(
      within(row)
        .getAllByRole('button')
        .map((button) => button.textContent),
    ).toEqual(['İşlemler']);
  });
});

describe('DataTable client mode', () => {
  it('pages by 10, sorts by clicking the header and keeps selections across pages', () => {
    function Harness() {
      const [selected, setSelected] = useState<Row[]>([]);
      return (
        <DataTable
          columns={columns}
          data={rows}
          noun="öğrenci"
          selection={{ selected, onChange: setSelected, noun: 'öğrenci' }}
        />
      );
    }
    render(
      <MemoryRouter>
        <Harness />
      </MemoryRouter>,
    );
    expect(screen.getAllByRole('row')).toHaveLength(11);
    expect(screen.getByText('Toplam 25 öğrenci')).toBeTruthy();
    const boxes = () => screen.getAllByRole('checkbox', { name: 'Satırı seç' });
    fireEvent.click(boxes()[0]!);
    fireEvent.click(boxes()[1]!);
    fireEvent.click(screen.getByRole('button', { name: 'Sayfa 2' }));
    expect(screen.getAllByRole('row')[1]!.textContent).toContain('Öğrenci 11');
    fireEvent.click(boxes()[0]!);
    expect(screen.getByText('3 öğrenci seçildi')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: /Adı Soyadı/ }));
    // Turkish, numeric order: ascending from the first row of the sorted list.
    fireEvent.click(screen.getByRole('button', { name: 'Sayfa 1' }));
    expect(screen.getAllByRole('row')[1]!.textContent).toContain('Öğrenci 1');
    fireEvent.click(screen.getByRole('button', { name: /Adı Soyadı/ }));
    expect(screen.getAllByRole('row')[1]!.textContent).toContain('Öğrenci 25');
    fireEvent.click(screen.getByRole('button', { name: 'Seçimi Kaldır' }));
    expect(screen.queryByText(/seçildi/)).toBeNull();
  });

  it('goes back to the first page when the list applies new filters', () => {
    const list = (applied: object) =>
      ({ page: 1, limit: 10, sortBy: '', applied, setPage: vi.fn(), setLimit: vi.fn() }) as never;
    const { rerender } = render(<DataTable columns={columns} data={rows} list={list({ name: '' })} />);
    fireEvent.click(screen.getByRole('button', { name: 'Sayfa 2' }));
    expect(screen.getAllByRole('row')[1]!.textContent).toContain('Öğrenci 11');
    rerender(<DataTable columns={columns} data={rows} list={list({ name: 'Öğ' })} />);
    expect(screen.getAllByRole('row')[1]!.textContent).toContain('Öğrenci 1');
    expect(screen.getAllByRole('row')[1]!.textContent).not.toContain('Öğrenci 11');
  });

  it('shows the error body with a retry only when no rows are on screen', () => {
    const retry = vi.fn();
    const { rerender } = render(
      <DataTable columns={columns} data={[]} error={new Error('x')} onRetry={retry} />,
    );
    fireEvent.click(screen.getByRole('button', { name: 'Tekrar Dene' }));
    expect(retry).toHaveBeenCalled();
    expect(screen.getByText('Bir şeyler ters gitti.')).toBeTruthy();
    rerender(<DataTable columns={columns} data={rows.slice(0, 2)} error={new Error('x')} onRetry={retry} />);
    expect(screen.queryByText('Bir şeyler ters gitti.')).toBeNull();
    rerender(<DataTable columns={columns} data={[]} />);
    expect(screen.getByText('Herhangi bir sonuç bulunamadı.')).toBeTruthy();
  });
});

describe('DataTable server mode', () => {
  const page = { results: rows.slice(0, 10), page: 1, limit: 10, totalResults: 25, totalPages: 0 };
  const list = (over: object = {}) =>
    ({
      page: 1,
      limit: 10,
      sortBy: '',
      applied: {},
      setPage: vi.fn(),
      setLimit: vi.fn(),
      setSortBy: vi.fn(),
      ...over,
    }) as never;

  it('counts pages from the total when the envelope says none and hands paging to the list', () => {
    const params = list();
    render(<DataTable columns={columns} data={page} list={params} sortSelect noun="kayıt" />);
    expect(screen.getAllByRole('button', { name: /^Sayfa \d$/ }).map((b) => b.textContent)).toEqual([
      '1',
      '2',
      '3',
    ]);
    fireEvent.click(screen.getByRole('button', { name: 'Sayfa 3' }));
    expect((params as { setPage: ReturnType<typeof vi.fn> }).setPage).toHaveBeenCalledWith(3);
    fireEvent.change(screen.getByRole('combobox', { name: 'Sayfa başına kayıt sayısı' }), {
      target: { value: '50' },
    });
    expect((params as { setLimit: ReturnType<typeof vi.fn> }).setLimit).toHaveBeenCalledWith(50);
    fireEvent.change(screen.getByRole('combobox', { name: 'Sıralama' }), { target: { value: 'desc' } });
    expect((params as { setSortBy: ReturnType<typeof vi.fn> }).setSortBy).toHaveBeenCalledWith('desc');
    expect(screen.getByText('Toplam 25 kayıt')).toBeTruthy();
  });

  it('shows skeletons on the first load and dims and locks the pager while reloading', () => {
    const { rerender } = render(<DataTable columns={columns} data={undefined} list={list()} isLoading />);
    expect(screen.queryByRole('navigation', { name: 'Sayfalama' })).toBeNull();
    expect(screen.getByRole('table').getAttribute('aria-busy')).toBe('true');
    rerender(<DataTable columns={columns} data={page} list={list()} isFetching title="Liste" />);
    expect((screen.getByRole('button', { name: 'Sayfa 2' }) as HTMLButtonElement).disabled).toBe(true);
    expect(screen.getByText('Yükleniyor')).toBeTruthy();
    expect(screen.getByRole('table').className).toContain('opacity-60');
  });
});
