import { cleanup, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { Field } from './field';
import { Input } from './input';

afterEach(cleanup);

describe('Field', () => {
  it('labels its control and ties the hint and the error text to it', () => {
    render(
      <Field label="T.C. Kimlik No" hint="11 hane" error="Geçersiz kimlik numarası" required>
        <Input aria-describedby="external" />
      </Field>,
    );
    const input = screen.getByLabelText(/T\.C\. Kimlik No/);
    expect(input.getAttribute('aria-invalid')).toBe('true');
    expect(input.getAttribute('aria-required')).toBe('true');
    const described = (input.getAttribute('aria-describedby') ?? '').split(' ');
    expect(described[0]).toBe('external');
    expect(described.slice(1).map((id) => document.getElementById(id)?.textContent)).toEqual([
      '11 hane',
      'Geçersiz kimlik numarası',
    ]);
    expect(screen.getByRole('alert').textContent).toBe('Geçersiz kimlik numarası');
  });

  it('keeps a control valid and undescribed without an error or hint', () => {
    render(
      <Field label="Ad">
        <Input id="ad" />
      </Field>,
    );
    const input = screen.getByLabelText('Ad');
    expect(input.id).toBe('ad');
    expect(input.hasAttribute('aria-invalid')).toBe(false);
    expect(input.hasAttribute('aria-describedby')).toBe(false);
  });
});
