import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { useState } from 'react';
import { z } from 'zod';
import { ConfirmDialogProvider, useConfirm, type Confirm } from './confirm-dialog';
import { Controller } from 'react-hook-form';
import { FormDialog } from './form-dialog';

afterEach(cleanup);

function withConfirm() {
  const handle: { confirm?: Confirm } = {};
  function Grab() {
    handle.confirm = useConfirm();
    return null;
  }
  render(
    <ConfirmDialogProvider>
      <Grab />
    </ConfirmDialogProvider>,
  );
  return () => handle.confirm!;
}

describe('useConfirm', () => {
  it('answers an open question with "not confirmed" when a newer one opens', async () => {
    const confirm = withConfirm();
    let first: Promise<boolean> | undefined;
    act(() => void (first = confirm()({ title: 'Birinci' })));
    let second: Promise<boolean> | undefined;
    act(() => void (second = confirm()({ title: 'İkinci', confirmLabel: 'Evet, sil' })));
    await expect(first).resolves.toBe(false);
    fireEvent.click(await screen.findByRole('button', { name: 'Evet, sil' }));
    await expect(second).resolves.toBe(true);
  });

  it('keeps the dialog open while the action fails and answers true once it succeeds', async () => {
    const confirm = withConfirm();
    const action = vi.fn().mockRejectedValueOnce(new Error('olmadı')).mockResolvedValueOnce(undefined);
    vi.spyOn(console, 'error').mockImplementation(() => {});
    let answer: Promise<boolean> | undefined;
    act(() => void (answer = confirm()({ title: 'Kaydı sil', onConfirm: action })));
    fireEvent.click(await screen.findByRole('button', { name: 'Sil' }));
    await waitFor(() => expect(action).toHaveBeenCalledTimes(1));
    expect(screen.getByRole('alertdialog')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Sil' }));
    await expect(answer).resolves.toBe(true);
    await waitFor(() => expect(screen.queryByRole('alertdialog')).toBeNull());
  });
});

describe('FormDialog', () => {
  const schema = z.object({ name: z.string().min(1, 'Ad zorunlu') });

  it('refills from changed values, validates and cannot be cancelled while it saves', async () => {
    let finish: () => void = () => {};
    const onSubmit = vi.fn(() => new Promise<void>((resolve) => (finish = resolve)));
    const onOpenChange = vi.fn();
    function Harness({ name }: { name: string }) {
      const [values] = useState(() => ({ name }));
      return (
        <FormDialog
          open
          onOpenChange={onOpenChange}
          title="Sınıf"
          schema={schema}
          defaultValues={{ name: '' }}
          values={name === values.name ? values : { name }}
          onSubmit={onSubmit}
        >
          {(form) => (
            <>
              <input aria-label="Ad" {...form.register('name')} />
              <span>{form.formState.errors.name?.message}</span>
            </>
          )}
        </FormDialog>
      );
    }
    const view = render(<Harness name="9-A" />);
    await waitFor(() => expect((screen.getByLabelText('Ad') as HTMLInputElement).value).toBe('9-A'));
    view.rerender(<Harness name="9-B" />);
    await waitFor(() => expect((screen.getByLabelText('Ad') as HTMLInputElement).value).toBe('9-B'));

    fireEvent.change(screen.getByLabelText('Ad'), { target: { value: '' } });
    fireEvent.click(screen.getByRole('button', { name: 'Kaydet' }));
    await screen.findByText('Ad zorunlu');
    expect(onSubmit).not.toHaveBeenCalled();

    fireEvent.change(screen.getByLabelText('Ad'), { target: { value: '10-A' } });
    fireEvent.click(screen.getByRole('button', { name: 'Kaydet' }));
    await waitFor(() =>
      expect(onSubmit).toHaveBeenCalledWith({ name: '10-A' }, { changed: new Set(['name']) }),
    );
    fireEvent.click(screen.getByRole('button', { name: 'Vazgeç' }));
    fireEvent.keyDown(document.activeElement ?? document.body, { key: 'Escape' });
    expect(onOpenChange).not.toHaveBeenCalled();
    await act(async () => finish());
    await waitFor(() => expect(onOpenChange).toHaveBeenCalledWith(false));
  });

  it('puts proposals into empty fields after each fill, late ones too, and leaves a cleared one empty', async () => {
    const periodSchema = z.object({ period: z.string(), name: z.string() });
    const onSubmit = vi.fn(() => Promise.resolve());
    function Harness({ open, proposal, period }: { open: boolean; proposal?: string; period: string }) {
      return (
        <FormDialog
          open={open}
          onOpenChange={() => {}}
          title="Kayıt"
          schema={periodSchema}
          defaultValues={{ period, name: '' }}
          proposals={proposal === undefined ? null : { period: proposal }}
          onSubmit={onSubmit}
        >
          {(form) => (
            <>
              <input aria-label="Dönem" {...form.register('period')} />
              <input aria-label="Ad" {...form.register('name')} />
            </>
          )}
        </FormDialog>
      );
    }
    const value = () => (screen.getByLabelText('Dönem') as HTMLInputElement).value;
    // The lookup arrives after the dialog opened and after the user typed elsewhere.
    const view = render(<Harness open period="" />);
    fireEvent.change(screen.getByLabelText('Ad'), { target: { value: 'Ada' } });
    view.rerender(<Harness open period="" proposal="7" />);
    await waitFor(() => expect(value()).toBe('7'));
    expect((screen.getByLabelText('Ad') as HTMLInputElement).value).toBe('Ada');
    fireEvent.click(screen.getByRole('button', { name: 'Kaydet' }));
    await waitFor(() =>
      expect(onSubmit).toHaveBeenCalledWith(
        { period: '7', name: 'Ada' },
        { changed: new Set(['period', 'name']) },
      ),
    );

    // Reopened with the lookup already cached: the fill does not wipe the proposal out.
    view.rerender(<Harness open={false} period="" proposal="7" />);
    view.rerender(<Harness open period="" proposal="7" />);
    await waitFor(() => expect(value()).toBe('7'));
    fireEvent.change(screen.getByLabelText('Dönem'), { target: { value: '' } });
    view.rerender(<Harness open period="" proposal="7" />);
    expect(value()).toBe('');

    // A record that has its own value keeps it.
    view.rerender(<Harness open={false} period="3" proposal="7" />);
    view.rerender(<Harness open period="3" proposal="7" />);
    await waitFor(() => expect(value()).toBe('3'));
  });

  it('focuses the first invalid field in the order shown, a controlled one before a registered one', async () => {
    const twoFields = z.object({
      period: z.string().min(1, 'Dönem seçin'),
      address: z.string().min(1, 'Adres girin'),
    });
    render(
      <FormDialog
        open
        onOpenChange={() => {}}
        title="Kayıt"
        schema={twoFields}
        defaultValues={{ period: '', address: '' }}
        onSubmit={() => Promise.resolve()}
      >
        {(form) => (
          <>
            <Controller
              control={form.control}
              name="period"
              render={({ field }) => (
                <select aria-label="Dönem" {...field}>
                  <option value="">Seçiniz</option>
                  <option value="1">2025</option>
                </select>
              )}
            />
            <textarea aria-label="Adres" {...form.register('address')} />
          </>
        )}
      </FormDialog>,
    );
    fireEvent.click(screen.getByRole('button', { name: 'Kaydet' }));
    await waitFor(() => expect(document.activeElement).toBe(screen.getByLabelText('Dönem')));
  });
});
