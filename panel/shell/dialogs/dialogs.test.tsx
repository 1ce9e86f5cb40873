import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { useState } from 'react';
import { z } from 'zod';
import { ConfirmDialogProvider, useConfirm, type Confirm } from './confirm-dialog';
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
});
