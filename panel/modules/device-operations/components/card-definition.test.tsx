import { useState } from 'react';
import { QueryClientProvider } from '@tanstack/react-query';
import { act, cleanup, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createQueryClient } from '@shell/api';
import { ConfirmDialogProvider } from '@shell/dialogs';
import { deviceKeys, type DefinitionState } from '../api/devices';
import { CardDefinition } from './card-definition';

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

function Harness({ initial, seen }: { initial: DefinitionState; seen: DefinitionState[] }) {
  const [state, setState] = useState(initial);
  const client = useState(() => {
    const c = createQueryClient();
    c.setQueryData(deviceKeys.people(7, 'students'), [
      { id: 12, name_lastname: 'Elif Kaya' },
      { id: 13, name_lastname: 'Can Öz' },
    ]);
    c.setQueryData(deviceKeys.people(7, 'employees'), []);
    return c;
  })[0];
  return (
    <QueryClientProvider client={client}>
      <ConfirmDialogProvider>
        <CardDefinition
          state={state}
          onStateChange={(next) => {
            seen.push(next);
            setState(next);
          }}
          companyId={7}
          productId="1"
        />
      </ConfirmDialogProvider>
    </QueryClientProvider>
  );
}

describe('card definition', () => {
  it('counts down once a second and at 0 reopens the form with the chosen student', () => {
    const form = { tab: 'students' as const, registrationId: 12 as const, employeeId: '' as const };
    const seen: DefinitionState[] = [];
    render(<Harness initial={{ phase: 'listening', form, seconds: 10 }} seen={seen} />);
    expect(screen.getByRole('timer').textContent).toBe('Kalan Süre: 10 Saniye');
    act(() => void vi.advanceTimersByTime(1000));
    expect(screen.getByRole('timer').textContent).toBe('Kalan Süre: 9 Saniye');
    act(() => void vi.advanceTimersByTime(8000));
    expect(screen.getByRole('timer').textContent).toBe('Kalan Süre: 1 Saniye');
    act(() => void vi.advanceTimersByTime(1000));
    expect(screen.queryByRole('timer')).toBeNull();
    expect(seen.at(-1)).toEqual({ phase: 'form', form });
    expect((screen.getByLabelText('Öğrenci Seçin:') as HTMLSelectElement).value).toBe('12');
    // The form waits; no further ticks.
    act(() => void vi.advanceTimersByTime(5000));
    expect(seen).toHaveLength(10);
  });

  it('refuses a device address without a valid id before asking anything', () => {
    const client = createQueryClient();
    client.setQueryData(deviceKeys.people(7, 'students'), [{ id: 12, name_lastname: 'Elif Kaya' }]);
    client.setQueryData(deviceKeys.people(7, 'employees'), []);
    render(
      <QueryClientProvider client={client}>
        <ConfirmDialogProvider>
          <CardDefinition
            state={{ phase: 'form', form: { tab: 'students', registrationId: 12, employeeId: '' } }}
            onStateChange={() => {}}
            companyId={7}
            productId="abc"
          />
        </ConfirmDialogProvider>
      </QueryClientProvider>,
    );
    act(() => screen.getByRole('button', { name: 'Tanımla' }).click());
    expect(screen.getByText('Tanımlanamayan cihaz bilgisi.')).toBeTruthy();
    expect(screen.queryByRole('alertdialog')).toBeNull();
  });
});
