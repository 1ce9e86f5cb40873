import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { useState } from 'react';
import { DateField, DateTimeField, TimeField } from './date-field';

afterEach(cleanup);

function Harness({ onValue, start = '' }: { onValue: (value: string) => void; start?: string }) {
  const [value, setValue] = useState(start);
  return (
    <>
      <label htmlFor="day">Tarih</label>
      <DateField
        id="day"
        value={value}
        onValueChange={(next) => {
          setValue(next);
          onValue(next);
        }}
      />
      <button type="button" onClick={() => setValue('')}>
        Temizle
      </button>
    </>
  );
}

describe('DateField', () => {
  it('takes a typed Turkish date, shows a stored one in that order and follows a reset', () => {
    const onValue = vi.fn();
    render(<Harness onValue={onValue} start="2026-12-21" />);
    const input = screen.getByLabelText('Tarih') as HTMLInputElement;
    expect(input.value).toBe('21.12.2026');
    fireEvent.change(input, { target: { value: '0503' } });
    expect(input.value).toBe('05.03');
    expect(onValue).toHaveBeenLastCalledWith('');
    fireEvent.change(input, { target: { value: '05032025' } });
    expect(input.value).toBe('05.03.2025');
    expect(onValue).toHaveBeenLastCalledWith('2025-03-05');
    fireEvent.click(screen.getByRole('button', { name: 'Temizle' }));
    expect(input.value).toBe('');
  });

  it('picks a day from the calendar, Monday first', async () => {
    const onValue = vi.fn();
    render(<Harness onValue={onValue} start="2026-12-21" />);
    fireEvent.click(screen.getByRole('button', { name: 'Takvimi aç' }));
    const headers = await screen.findAllByRole('columnheader');
    expect(headers.map((cell) => cell.textContent)).toEqual([
      'Pzt',
      'Sal',
      'Çar',
      'Per',
      'Cum',
      'Cmt',
      'Paz',
    ]);
    fireEvent.click(screen.getByRole('button', { name: 'Sonraki ay' }));
    fireEvent.click(screen.getByRole('button', { name: '1 Ocak 2027' }));
    expect(onValue).toHaveBeenLastCalledWith('2027-01-01');
    expect((screen.getByLabelText('Tarih') as HTMLInputElement).value).toBe('01.01.2027');
  });

  it('offers only the days between its first and last day', async () => {
    const onValue = vi.fn();
    render(<DateField value="2026-12-15" onValueChange={onValue} min="2026-12-10" max="2026-12-20" />);
    fireEvent.click(screen.getByRole('button', { name: 'Takvimi aç' }));
    const day = (n: number) => screen.getByRole('button', { name: `${n} Aralık 2026` });
    await screen.findByRole('button', { name: '15 Aralık 2026' });
    expect([9, 10, 20, 21].map((n) => (day(n) as HTMLButtonElement).disabled)).toEqual([
      true,
      false,
      false,
      true,
    ]);
    fireEvent.click(day(21));
    expect(onValue).not.toHaveBeenCalled();
    fireEvent.click(day(20));
    expect(onValue).toHaveBeenLastCalledWith('2026-12-20');
  });
});

describe('DateTimeField', () => {
  function Pair({ onValue, start }: { onValue: (value: string) => void; start: string }) {
    const [value, setValue] = useState(start);
    return (
      <>
        <label htmlFor="due">Bitiş</label>
        <DateTimeField
          id="due"
          timeLabel="Bitiş Saati"
          value={value}
          onValueChange={(next) => {
            setValue(next);
            onValue(next);
          }}
        />
        <button type="button" onClick={() => setValue('2027-01-04T08:15:00.000Z')}>
          Yükle
        </button>
      </>
    );
  }

  it('gives a value only once the day and a 24-hour time are complete, and shows a stored one', () => {
    const onValue = vi.fn();
    render(<Pair onValue={onValue} start="2026-12-28T10:00:00.000Z" />);
    const day = screen.getByLabelText('Bitiş') as HTMLInputElement;
    const time = screen.getByLabelText('Bitiş Saati') as HTMLInputElement;
    expect([day.value, time.value]).toEqual(['28.12.2026', '10:00']);
    fireEvent.change(time, { target: { value: '173' } });
    expect(time.value).toBe('17:3');
    expect(onValue).toHaveBeenLastCalledWith('');
    fireEvent.change(time, { target: { value: '1730' } });
    expect(onValue).toHaveBeenLastCalledWith('2026-12-28T17:30');
    fireEvent.change(day, { target: { value: '03012027' } });
    expect(onValue).toHaveBeenLastCalledWith('2027-01-03T17:30');
    fireEvent.click(screen.getByRole('button', { name: 'Yükle' }));
    expect([day.value, time.value]).toEqual(['04.01.2027', '08:15']);
  });
});

describe('TimeField', () => {
  it.each([
    ['minutes', false, '093015', '09:30:15', '09:30'],
    ['seconds', true, '093015', '09:30:15', '09:30:15'],
  ])('with %s gives the typed 24-hour time once complete', (_name, seconds, typed, shown, given) => {
    const onValue = vi.fn();
    render(<TimeField aria-label="Saat" value="" seconds={seconds} onValueChange={onValue} />);
    const input = screen.getByLabelText('Saat') as HTMLInputElement;
    fireEvent.change(input, { target: { value: '093' } });
    expect(onValue).toHaveBeenLastCalledWith('');
    fireEvent.change(input, { target: { value: typed } });
    expect(input.value).toBe(shown);
    expect(onValue).toHaveBeenLastCalledWith(given);
  });
});
