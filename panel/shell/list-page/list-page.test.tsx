import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { MemoryRouter } from 'react-router';
import AppToaster from '../app/app-toaster';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { z } from 'zod';
import { ApiError, toast } from '@shell/api';
import { ConfirmDialogProvider } from '@shell/dialogs';
import { MenuProvider } from '@shell/menu';
import { session } from '@shell/session';
import { column } from '@shell/table';
import { ListPage, type ListPageProps } from './list-page';

type Row = { id: number; name: string; code: string };
const rows: Row[] = [
  { id: 1, name: '9-A', code: 'A1' },
  { id: 2, name: '10-B', code: 'B2' },
];
const schema = z.object({ name: z.string().trim().min(1, 'Lütfen adı belirtin.'), code: z.string() });
type Values = z.infer<typeof schema>;

const signInWith = (keys: string[]) =>
  act(() =>
    session.signIn({
      tokens: { access: { token: 'a', expires: '' }, refresh: { token: 'r', expires: '' } },
      user: { id: 1, company_id: 1, company: { id: 1 }, authorization_keys: keys },
    }),
  );

function renderPage(overrides: Partial<ListPageProps<Row, Values>> = {}) {
  const calls = { create: vi.fn(), update: vi.fn(), remove: vi.fn() };
  const props: ListPageProps<Row, Values> = {
    title: 'Sınıflar',
    noun: 'sınıf',
    columns: [column.text<Row>('name', 'Adı'), column.text<Row>('code', 'Kodu')],
    query: { data: rows, isLoading: false, isFetching: false, error: null, refetch: vi.fn() },
    form: {
      schema,
      empty: { name: '', code: '' },
      fromRow: (row) => ({ name: row.name, code: row.code }),
      title: { create: 'Sınıf Oluştur', edit: 'Sınıf Güncelle' },
      success: { create: 'Sınıf oluşturuldu.', edit: 'Sınıf güncellendi.' },
      fields: (form) => (
        <>
          <label>
            Adı
            <input {...form.register('name')} />
          </label>
          <span>{form.formState.errors.name?.message}</span>
          <label>
            Kodu
            <input {...form.register('code')} />
          </label>
        </>
      ),
    },
    create: { permission: 'ROLE_CLASS_CREATE', run: calls.create },
    edit: { permission: 'ROLE_CLASS_EDIT', run: calls.update },
    remove: {
      permission: 'ROLE_CLASS_DELETE',
      title: 'Sınıf Sil',
      message: (row) => `${row.name} sınıfını silmek istediğinize emin misiniz?`,
      success: 'Sınıf silindi.',
      run: calls.remove,
    },
    ...overrides,
  };
  render(
    <MemoryRouter>
      <MenuProvider>
        <ConfirmDialogProvider>
          <ListPage<Row, Values> {...props} />
        </ConfirmDialogProvider>
      </MenuProvider>
      <AppToaster />
    </MemoryRouter>,
  );
  return calls;
}

const rowOf = (name: string) => screen.getByRole('cell', { name }).closest('tr')!;
const dialog = (name: string) => screen.findByRole('dialog', { name });

beforeEach(() => vi.spyOn(console, 'warn').mockImplementation(() => {}));
afterEach(() => {
  toast.dismiss();
  cleanup();
  session.clear(true);
});

describe('ListPage permissions', () => {
  it.each([
    ['every action', ['ROLE_CLASS_CREATE', 'ROLE_CLASS_EDIT', 'ROLE_CLASS_DELETE'], true, true, true],
    ['edit only', ['ROLE_CLASS_EDIT'], false, true, false],
    ['create and delete', ['ROLE_CLASS_CREATE', 'ROLE_CLASS_DELETE'], true, false, true],
    ['none', [], false, false, false],
  ])('%s', (_name, keys, create, edit, remove) => {
    signInWith(keys);
    renderPage();
    expect(screen.queryByRole('button', { name: 'Oluştur' }) !== null).toBe(create);
    const row = within(rowOf('9-A'));
    expect(row.queryByRole('button', { name: 'Güncelle' }) !== null).toBe(edit);
    expect(row.queryByRole('button', { name: 'Sil' }) !== null).toBe(remove);
  });

  it('hides an action on the rows it names', () => {
    signInWith(['ROLE_CLASS_EDIT', 'ROLE_CLASS_DELETE']);
    renderPage({
      remove: {
        title: 'Sınıf Sil',
        message: () => '',
        success: '',
        run: vi.fn(),
        hidden: (row) => row.id === 1,
      },
    });
    expect(within(rowOf('9-A')).queryByRole('button', { name: 'Sil' })).toBeNull();
    expect(within(rowOf('10-B')).getByRole('button', { name: 'Sil' })).toBeTruthy();
  });
});

describe('ListPage dialogs', () => {
  beforeEach(() => signInWith(['ROLE_CLASS_CREATE', 'ROLE_CLASS_EDIT', 'ROLE_CLASS_DELETE']));

  it('edits a row: opens filled from it, hands over the changed fields and toasts on success', async () => {
    const calls = renderPage();
    calls.update.mockResolvedValue(undefined);
    fireEvent.click(within(rowOf('10-B')).getByRole('button', { name: 'Güncelle' }));
    const form = within(await dialog('Sınıf Güncelle'));
    await waitFor(() => expect((form.getByLabelText('Adı') as HTMLInputElement).value).toBe('10-B'));
    fireEvent.change(form.getByLabelText('Kodu'), { target: { value: 'B3' } });
    fireEvent.click(form.getByRole('button', { name: 'Güncelle' }));
    await screen.findByText('Sınıf güncellendi.');
    expect(calls.update).toHaveBeenCalledWith({ name: '10-B', code: 'B3' }, rows[1], {
      changed: new Set(['code']),
    });
    await waitFor(() => expect(screen.queryByRole('dialog', { name: 'Sınıf Güncelle' })).toBeNull());
  });

  it('creates from an empty form after validation, and a refused create keeps what was typed', async () => {
    const calls = renderPage();
    calls.create.mockRejectedValueOnce(new ApiError({ status: 400, message: 'Bu ad kullanılıyor.' }));
    fireEvent.click(within(rowOf('9-A')).getByRole('button', { name: 'Güncelle' }));
    fireEvent.keyDown(document.activeElement ?? document.body, { key: 'Escape' });
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());

    fireEvent.click(screen.getByRole('button', { name: 'Oluştur' }));
    const form = within(await dialog('Sınıf Oluştur'));
    expect((form.getByLabelText('Adı') as HTMLInputElement).value).toBe('');
    fireEvent.click(form.getByRole('button', { name: 'Oluştur' }));
    await form.findByText('Lütfen adı belirtin.');
    expect(calls.create).not.toHaveBeenCalled();

    fireEvent.change(form.getByLabelText('Adı'), { target: { value: '11-C' } });
    fireEvent.click(form.getByRole('button', { name: 'Oluştur' }));
    await waitFor(() => expect(calls.create).toHaveBeenCalledWith({ name: '11-C', code: '' }));
    expect(screen.getByRole('dialog', { name: 'Sınıf Oluştur' })).toBeTruthy();
    expect((form.getByLabelText('Adı') as HTMLInputElement).value).toBe('11-C');
    expect(screen.queryByText('Sınıf oluşturuldu.')).toBeNull();
  });

  it('deletes a row only after the confirmation, then toasts', async () => {
    const calls = renderPage();
    calls.remove.mockResolvedValue(undefined);
    fireEvent.click(within(rowOf('9-A')).getByRole('button', { name: 'Sil' }));
    const question = within(await screen.findByRole('alertdialog', { name: 'Sınıf Sil' }));
    question.getByText('9-A sınıfını silmek istediğinize emin misiniz?');
    expect(calls.remove).not.toHaveBeenCalled();
    fireEvent.click(question.getByRole('button', { name: 'Sil' }));
    await screen.findByText('Sınıf silindi.');
    expect(calls.remove).toHaveBeenCalledWith(rows[0]);
  });
});
