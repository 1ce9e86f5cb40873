import { useState } from 'react';
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { StudentOption } from '../api/student-lookup-query';
import { StudentCombobox, filterStudents } from './student-picker';

afterEach(cleanup);

const option = (value: number, label: string): StudentOption => ({
  value,
  label,
  record: { id: value } as never,
});
const options = [option(1, 'Işıl Çelik'), option(2, 'İsmail Öztürk'), option(3, 'Ayşe Irmak')];

function Harness({ onChange }: { onChange: (value: unknown) => void }) {
  const [value, setValue] = useState<number | string | ''>('');
  return (
    <label>
      Öğrenci
      <StudentCombobox
        options={options}
        value={value}
        clearable
        onValueChange={(next) => {
          setValue(next);
          onChange(next);
        }}
      />
    </label>
  );
}

describe('student picker', () => {
  it.each([
    ['ışıl', ['Işıl Çelik']],
    ['İSMAİL', ['İsmail Öztürk']],
    ['ırmak', ['Ayşe Irmak']],
    ['  ', ['Işıl Çelik', 'İsmail Öztürk', 'Ayşe Irmak']],
    ['zz', []],
  ])('narrows on %j', (text, labels) => {
    expect(filterStudents(options, text).map((o) => o.label)).toEqual(labels);
  });

  it('chooses with the keyboard, shows the choice and clears it', () => {
    const onChange = vi.fn();
    render(<Harness onChange={onChange} />);
    const box = screen.getByRole('combobox', { name: 'Öğrenci' });
    fireEvent.change(box, { target: { value: 'ı' } });
    expect(screen.getAllByRole('option').map((o) => o.textContent)).toEqual(['Işıl Çelik', 'Ayşe Irmak']);
    fireEvent.keyDown(box, { key: 'ArrowDown' });
    expect(box.getAttribute('aria-activedescendant')).toBe(screen.getAllByRole('option')[1]!.id);
    fireEvent.keyDown(box, { key: 'Enter' });
    expect(onChange).toHaveBeenLastCalledWith(3);
    expect((box as HTMLInputElement).value).toBe('Ayşe Irmak');
    expect(screen.queryByRole('listbox')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Seçimi temizle' }));
    expect(onChange).toHaveBeenLastCalledWith('');
    expect((box as HTMLInputElement).value).toBe('');
  });

  it('says so when nothing matches and keeps the choice on Escape', () => {
    const onChange = vi.fn();
    render(<Harness onChange={onChange} />);
    const box = screen.getByRole('combobox');
    fireEvent.change(box, { target: { value: 'zz' } });
    expect(screen.getByRole('listbox').textContent).toBe('Kişi bulunamadı');
    fireEvent.keyDown(box, { key: 'Enter' });
    fireEvent.keyDown(box, { key: 'Escape' });
    expect(onChange).not.toHaveBeenCalled();
    expect((box as HTMLInputElement).value).toBe('');
  });
});
