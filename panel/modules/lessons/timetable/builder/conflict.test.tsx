import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ConflictBanner, ConflictDialog } from './conflict';
import { CONFLICT_DEFAULT, errorsQuestion, savedToast } from './save-texts';

afterEach(cleanup);

describe('the conflict state', () => {
  it('shows the banner with the service message and offers the latest version', () => {
    const reload = vi.fn();
    render(<ConflictBanner message={CONFLICT_DEFAULT} onReload={reload} busy={false} />);
    const banner = screen.getByRole('alert');
    expect(banner.textContent).toContain('Kayıt kapalı: program başka biri tarafından kaydedildi');
    expect(banner.textContent).toContain(`${CONFLICT_DEFAULT} Üzerine yazmamak için kaydetme kapatıldı.`);
    fireEvent.click(screen.getByRole('button', { name: 'Son Hâli Yükle' }));
    expect(reload).toHaveBeenCalledOnce();
  });

  it('keeps the latest version out of reach while a reload or save is running', () => {
    render(<ConflictBanner message={CONFLICT_DEFAULT} onReload={() => {}} busy />);
    expect(screen.getByRole('button', { name: 'Son Hâli Yükle' }).hasAttribute('disabled')).toBe(true);
  });

  it('explains both ways out in the dialog', () => {
    const close = vi.fn();
    const reload = vi.fn();
    render(<ConflictDialog open onClose={close} onReload={reload} />);
    const dialog = screen.getByRole('alertdialog', { name: 'Program başka biri tarafından kaydedildi' });
    expect(dialog.querySelector('strong')?.textContent).toBe('kaydedilmedi');
    expect(dialog.textContent).toContain('son hâli yükleyene kadar kaydedemezsiniz.');
    fireEvent.click(screen.getByRole('button', { name: 'Kapat' }));
    fireEvent.click(screen.getByRole('button', { name: 'Son Hâli Yükle' }));
    expect(close).toHaveBeenCalledOnce();
    expect(reload).toHaveBeenCalledOnce();
  });
});

describe('savedToast', () => {
  it.each([
    [false, undefined, 'Ders programı kaydedildi'],
    [false, 4, 'Ders programı kaydedildi'],
    [true, undefined, 'Ders programı kaydedildi. Bildirim gönderilemedi: sunucu bu özelliği henüz desteklemiyor.'],
    [
      true,
      0,
      'Ders programı kaydedildi. Bildirim gönderilmedi: programı değişen şube ya da bildirim alabilecek hesap yok.',
    ],
    [true, 12, 'Ders programı kaydedildi. 12 hesaba bildirim gönderildi.'],
  ])('notifying %s with notified %s reads %s', (notifying, notified, text) => {
    expect(savedToast(notifying, notified)).toBe(text);
  });

  it('counts the errors in the question before saving with them', () => {
    expect(errorsQuestion(3)).toMatch(/^Programda 3 hata var \(ör\. öğretmen çakışması\)\./);
  });
});
