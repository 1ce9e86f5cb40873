import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { platform } from './platform';
import { PreviewHost } from './preview-host';
import { closePreview } from './preview-store';

afterEach(() => {
  cleanup();
  act(() => closePreview());
  vi.restoreAllMocks();
});

describe('preview dialog', () => {
  it('shows the latest document and offers download and print as asked', async () => {
    const save = vi.spyOn(platform, 'saveFile').mockResolvedValue();
    render(<PreviewHost />);
    act(() => platform.previewHtml('<p>ilk</p>', { title: 'Makbuz' }));
    // The dialog's code is its own chunk; its first load can take a while on a busy machine.
    await screen.findByRole('dialog', {}, { timeout: 15000 });
    act(() => platform.previewHtml('<p>ikinci</p>', { downloadName: 'sozlesme.html', printable: false }));

    const dialog = await screen.findByRole('dialog', { name: 'Önizleme' });
    expect(screen.getAllByRole('dialog')).toHaveLength(1);
    const frame = screen.getByTestId('preview-frame');
    expect(frame.getAttribute('srcdoc')).toBe('<p>ikinci</p>');
    expect(frame.getAttribute('sandbox')).toBe('allow-same-origin allow-modals');
    expect(dialog.textContent).toContain('Belge önizlemesi');
    expect(screen.queryByRole('button', { name: 'Yazdır' })).toBeNull();

    fireEvent.click(screen.getByRole('button', { name: 'İndir' }));
    await waitFor(() =>
      expect(save).toHaveBeenCalledWith({
        data: '<p>ikinci</p>',
        filename: 'sozlesme.html',
        mime: 'text/html;charset=utf-8',
      }),
    );

    fireEvent.click(screen.getByRole('button', { name: 'Kapat' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
  }, 20000);
});
