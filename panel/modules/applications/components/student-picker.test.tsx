import { useState } from 'react';
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { StudentOption } from '../api/student-lookup-query';
import { StudentCombobox, StudentMultiCombobox, filterStudents, type ChosenStudent } from './student-picker';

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

function MultiHarness({ onChange }: { onChange: (value: ChosenStudent[]) => void }) {
  const [value, setValue] = useState<ChosenStudent[]>([]);
  return (
    <label>
      Öğrenciler
      <StudentMultiCombobox
        options={options}
        value={value}
        onValueChange={(next) => {
          setValue(next);
          onChange(next);
        }}
      />
    </label>
  );
}

describe('student multiple choice', () => {
  it('adds and removes with the keyboard and lists each choice with its own remove button', () => {
    const onChange = vi.fn();
    render(<MultiHarness onChange={onChange} />);
    const box = screen.getByRole('combobox', { name: 'Öğrenciler' });
    fireEvent.focus(box);
    expect(screen.getByRole('listbox').getAttribute('aria-multiselectable')).toBe('true');
    fireEvent.keyDown(box, { key: 'Enter' });
    fireEvent.change(box, { target: { value: 'ırmak' } });
    fireEvent.keyDown(box, { key: 'Enter' });
    expect(onChange).toHaveBeenLastCalledWith([
      { value: 1, label: 'Işıl Çelik' },
      { value: 3, label: 'Ayşe Irmak' },
    ]);
    // The typed text is gone and the list still open, the chosen ones marked.
    expect((box as HTMLInputElement).value).toBe('');
    expect(
      screen
        .getAllByRole('option')
        .filter((o) => o.getAttribute('aria-selected') === 'true')
        .map((o) => o.textContent),
    ).toEqual(['✓Işıl Çelik', '✓Ayşe Irmak']);
    // Enter on a chosen one takes it out again.
    fireEvent.keyDown(box, { key: 'Enter' });
    expect(onChange).toHaveBeenLastCalledWith([{ value: 3, label: 'Ayşe Irmak' }]);
    fireEvent.click(screen.getByRole('button', { name: 'Ayşe Irmak seçimini kaldır' }));
    expect(onChange).toHaveBeenLastCalledWith([]);
  });

  it('drops the last choice on Backspace in the empty field, and Escape closes only the list', () => {
    const onChange = vi.fn();
    const onOuterKey = vi.fn();
    render(
      <div onKeyDown={(event) => onOuterKey(event.key)}>
        <MultiHarness onChange={onChange} />
      </div>,
    );
    const box = screen.getByRole('combobox');
    fireEvent.focus(box);
    fireEvent.keyDown(box, { key: 'ArrowDown' });
    fireEvent.keyDown(box, { key: 'Enter' });
    expect(onChange).toHaveBeenLastCalledWith([{ value: 2, label: 'İsmail Öztürk' }]);
    fireEvent.keyDown(box, { key: 'Backspace' });
    expect(onChange).toHaveBeenLastCalledWith([]);
    fireEvent.keyDown(box, { key: 'Escape' });
    expect(screen.queryByRole('listbox')).toBeNull();
    expect(onOuterKey).not.toHaveBeenCalledWith('Escape');
    fireEvent.keyDown(box, { key: 'Escape' });
    expect(onOuterKey).toHaveBeenCalledWith('Escape');
  });
});
