import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import type { UseMutationResult } from '@tanstack/react-query';
import { useForm, useWatch } from 'react-hook-form';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { StoredDocumentsField } from './assignment-fields';

afterEach(cleanup);

type Values = { addresses: string[] };

function Harness({ stored, uploaded }: { stored: string[]; uploaded: string[] }) {
  const form = useForm<Values>({ defaultValues: { addresses: stored } });
  // Stands in for the upload call: the service answers with the stored files' addresses.
  const upload = {
    isPending: false,
    mutate: vi.fn((_files: File[], handlers: { onSuccess: (added: string[]) => void }) =>
      handlers.onSuccess(uploaded),
    ),
  } as unknown as UseMutationResult<string[], unknown, File[]>;
  return (
    <>
      <StoredDocumentsField form={form} name="addresses" upload={upload} listLabel="Ödev dokümanları" />
      <output data-testid="value">
        {JSON.stringify(useWatch({ control: form.control, name: 'addresses' }))}
      </output>
    </>
  );
}

describe('StoredDocumentsField', () => {
  it('adds uploaded files after the stored ones, takes one off, and links only web addresses', async () => {
    render(
      <Harness
        stored={['https://okul.example/a.pdf', 'javascript:alert(1)']}
        uploaded={['https://okul.example/b.pdf']}
      />,
    );
    const list = screen.getByRole('list', { name: 'Ödev dokümanları' });
    expect(list.querySelectorAll('a').length).toBe(1);
    expect(screen.getByRole('link', { name: '1. Doküman' }).getAttribute('href')).toBe(
      'https://okul.example/a.pdf',
    );
    fireEvent.click(screen.getByRole('button', { name: '2. Doküman Sil' }));
    const picker = screen.getByLabelText('Doküman Ekle');
    fireEvent.change(picker, {
      target: { files: [new File(['%PDF'], 'b.pdf', { type: 'application/pdf' })] },
    });
    await waitFor(() =>
      expect(JSON.parse(screen.getByTestId('value').textContent!)).toEqual([
        'https://okul.example/a.pdf',
        'https://okul.example/b.pdf',
      ]),
    );
    expect(screen.getByRole('link', { name: '2. Doküman' }).getAttribute('href')).toBe(
      'https://okul.example/b.pdf',
    );
  });
});
