import { act, cleanup, render, screen } from '@testing-library/react';
import AppToaster from '../app/app-toaster';
import { afterEach, describe, expect, it } from 'vitest';
import { DEFAULT_ERROR_TEXT } from './api-error';
import { toast } from './toast';

afterEach(() => {
  toast.dismiss();
  cleanup();
});

const shown = () =>
  [...document.querySelectorAll('[data-sonner-toast] [data-title]')].map((node) => node.textContent);

describe('toast', () => {
  it('shows nothing for an absent, boolean or blank message, except an error, which says the default', async () => {
    render(<AppToaster />);
    await act(async () => {
      toast.success('');
      toast.info(undefined);
      toast.warning(true);
      toast.error('  ');
    });
    await screen.findByText(DEFAULT_ERROR_TEXT);
    expect(shown()).toEqual([DEFAULT_ERROR_TEXT]);
  });

  it('replaces a toast with the same id instead of stacking', async () => {
    render(<AppToaster />);
    await act(async () => {
      toast.error('Oturum sona erdi', { id: 'session-expired' });
      toast.error('Oturum sona erdi', { id: 'session-expired' });
      toast.success('Kaydedildi');
    });
    await screen.findByText('Kaydedildi');
    expect(shown().sort()).toEqual(['Kaydedildi', 'Oturum sona erdi']);
  });
});
