import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import * as XLSX from '@e965/xlsx';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { toast } from '@shell/api';
import { ConfirmDialogProvider } from '@shell/dialogs';
import SpreadsheetImportDialog from './dialog';
import type { ImportField } from './types';

afterEach(cleanup);

const fields: ImportField[] = [
  { label: 'Adı Soyadı', key: 'name', fieldType: { type: 'input' }, validations: [{ rule: 'required' }] },
];

function sheetFile(dataRows: number, name = 'ogrenciler.xlsx'): File {
  const rows = [['Adı Soyadı'], ...Array.from({ length: dataRows }, (_, i) => [`Öğrenci ${i}`])];
  const book = XLSX.utils.book_new();
  XLSX.utils.book_append_sheet(book, XLSX.utils.aoa_to_sheet(rows), 'Kayıtlar');
  return new File([XLSX.write(book, { type: 'array', bookType: 'xlsx' }) as ArrayBuffer], name);
}

function open() {
  const onSubmit = vi.fn().mockResolvedValue(undefined);
  render(
    <ConfirmDialogProvider>
      <SpreadsheetImportDialog open fields={fields} maxRecords={2000} onSubmit={onSubmit} onClose={vi.fn()} />
    </ConfirmDialogProvider>,
  );
  const choose = (file: File) =>
    fireEvent.change(screen.getByLabelText('Dosya Seç'), { target: { files: [file] } });
  return { choose, onSubmit };
}

describe('SpreadsheetImportDialog upload step', () => {
  it.each([
    [2000, true],
    [2001, false],
  ])('a header and %i rows: accepted %s', async (count, accepted) => {
    const error = vi.spyOn(toast, 'error');
    const { choose } = open();
    choose(sheetFile(count));
    if (accepted) {
      await screen.findByRole('heading', { name: 'Başlık satırını seçin' });
      expect(error).not.toHaveBeenCalled();
    } else {
      await waitFor(() =>
        expect(error).toHaveBeenCalledWith('Hata', {
          description: "Çok fazla kayıt var. 2000'a kadar izin veriliyor",
        }),
      );
      expect(screen.getByRole('heading', { name: 'Dosya Yükle' })).toBeTruthy();
    }
  });

  it('refuses other file types by name', () => {
    const error = vi.spyOn(toast, 'error');
    const { choose } = open();
    choose(new File(['x'], 'notlar.pdf'));
    expect(error).toHaveBeenCalledWith('notlar.pdf Yükleme reddedildi', {
      description: '"notlar.pdf" dosyasının türü kabul edilmiyor.',
    });
  });

  it('asks for a file before moving on', () => {
    open();
    fireEvent.click(screen.getByRole('button', { name: 'İleri' }));
    expect(screen.getByRole('alert').textContent).toBe('Lütfen bir dosya seçin.');
  });
});
