import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { Link, MemoryRouter, Route, Routes, useLocation, useNavigate } from 'react-router';
import { ConfirmDialogProvider } from '@shell/dialogs';
import { holdsLeave, LEAVE_TITLE, useLeaveGuard } from './leave-guard';

afterEach(cleanup);

function Builder({ dirty }: { dirty: boolean }) {
  const { pathname } = useLocation();
  const navigate = useNavigate();
  useLeaveGuard(dirty, pathname);
  return (
    <>
      <Link to="/lessons/timetable">Belgeler</Link>
      <Link to="/lessons/timetable/create?step=2">Aynı sayfa</Link>
      <button type="button" onClick={() => void navigate('/auth/login')}>
        Oturumu kapat
      </button>
    </>
  );
}

function renderAt(dirty: boolean) {
  render(
    <MemoryRouter initialEntries={['/lessons/timetable/create']}>
      <ConfirmDialogProvider>
        <Routes>
          <Route path="/lessons/timetable/create" element={<Builder dirty={dirty} />} />
          <Route path="/lessons/timetable" element={<p>Belge listesi</p>} />
          <Route path="/auth/login" element={<p>Giriş sayfası</p>} />
        </Routes>
      </ConfirmDialogProvider>
    </MemoryRouter>,
  );
}

describe('holdsLeave', () => {
  it.each([
    [true, '/lessons/timetable', true],
    [true, '/dashboard?tab=1', true],
    [true, '/auth/login', false],
    [true, '/auth', false],
    [true, '/logout', false],
    [true, '/lessons/timetable/create?step=2', false],
    [false, '/lessons/timetable', false],
  ])('dirty %s, moving to %s, holds: %s', (dirty, to, held) => {
    expect(holdsLeave(dirty, '/lessons/timetable/create', to)).toBe(held);
  });
});

describe('useLeaveGuard', () => {
  it('asks before leaving with unsaved changes and stays on "Sayfada Kal"', async () => {
    renderAt(true);
    fireEvent.click(screen.getByRole('link', { name: 'Belgeler' }));
    const dialog = await screen.findByRole('alertdialog', { name: LEAVE_TITLE });
    fireEvent.click(screen.getByRole('button', { name: 'Sayfada Kal' }));
    await screen.findByRole('link', { name: 'Belgeler' });
    expect(dialog.isConnected).toBe(false);
    expect(screen.queryByText('Belge listesi')).toBeNull();
  });

  it('leaves on "Kaydetmeden Ayrıl"', async () => {
    renderAt(true);
    fireEvent.click(screen.getByRole('link', { name: 'Belgeler' }));
    await screen.findByRole('alertdialog', { name: LEAVE_TITLE });
    fireEvent.click(screen.getByRole('button', { name: 'Kaydetmeden Ayrıl' }));
    await screen.findByText('Belge listesi');
  });

  it('never holds a move to the sign-in pages', async () => {
    renderAt(true);
    fireEvent.click(screen.getByRole('button', { name: 'Oturumu kapat' }));
    await screen.findByText('Giriş sayfası');
    expect(screen.queryByRole('alertdialog')).toBeNull();
  });

  it('lets every move pass without unsaved changes', async () => {
    renderAt(false);
    fireEvent.click(screen.getByRole('link', { name: 'Belgeler' }));
    await screen.findByText('Belge listesi');
  });
});
