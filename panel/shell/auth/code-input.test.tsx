import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import { CodeInput } from './code-input';

afterEach(cleanup);

function Harness({ accept }: { accept?: 'digits' | 'alphanumeric' }) {
  const [value, setValue] = useState('');
  return (
    <>
      <CodeInput label="Kod" value={value} onChange={setValue} accept={accept} />
      <output>{value}</output>
    </>
  );
}

const cell = (n: number) => screen.getByLabelText(`Kod, ${n}. hane`) as HTMLInputElement;
const value = () => screen.getByRole('status').textContent;

describe('CodeInput', () => {
  it('fills the cells from a paste, dropping what the code cannot hold', () => {
    render(<Harness />);
    fireEvent.paste(cell(1), { clipboardData: { getData: () => ' ab-3 9Zq7 ' } });
    expect(value()).toBe('ab39Zq');
    expect(document.activeElement).toBe(cell(6));
  });

  it('moves on while typing and back with Backspace on an empty cell', () => {
    render(<Harness accept="digits" />);
    fireEvent.change(cell(1), { target: { value: '4' } });
    expect(document.activeElement).toBe(cell(2));
    fireEvent.change(cell(2), { target: { value: 'x' } });
    expect(value()).toBe('4');
    fireEvent.keyDown(cell(2), { key: 'Backspace' });
    expect(value()).toBe('');
    expect(document.activeElement).toBe(cell(1));
  });
});
