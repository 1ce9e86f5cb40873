import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { Wizard, type WizardStep } from './wizard';

afterEach(cleanup);

const shown = () => screen.getAllByRole('region').map((section) => section.getAttribute('aria-label'));

function steps(valid: Record<string, boolean>, onNext = vi.fn()): WizardStep[] {
  return ['Bir', 'İki', 'Üç'].map((title) => ({
    id: title,
    title,
    content: <input aria-label={`${title} alanı`} />,
    validate: () => valid[title] ?? true,
    onNext,
  }));
}

describe('Wizard', () => {
  it('moves on only when the step checks out, keeps every step mounted and jumps back only', async () => {
    const valid = { Bir: false };
    const onNext = vi.fn();
    render(<Wizard steps={steps(valid, onNext)} onFinish={() => {}} />);
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Devam et' })));
    expect(shown()).toEqual(['Bir']);
    expect(onNext).not.toHaveBeenCalled();

    valid.Bir = true;
    fireEvent.change(screen.getByLabelText('Bir alanı'), { target: { value: 'kalır' } });
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Devam et' })));
    expect(shown()).toEqual(['İki']);
    expect(onNext).toHaveBeenCalledTimes(1);
    expect(screen.getByRole('button', { name: /Üç/ })).toHaveProperty('disabled', true);

    fireEvent.click(screen.getByRole('button', { name: /Bir/ }));
    expect(shown()).toEqual(['Bir']);
    expect((screen.getByLabelText('Bir alanı') as HTMLInputElement).value).toBe('kalır');
  });

  it('finishes from the last step with its own label and ignores presses while busy', async () => {
    let release = () => {};
    const onFinish = vi.fn(() => new Promise<void>((resolve) => (release = resolve)));
    render(<Wizard steps={steps({})} finishLabel="Kaydol" onFinish={onFinish} />);
    for (let i = 0; i < 2; i += 1)
      await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Devam et' })));
    const finish = screen.getByRole('button', { name: 'Kaydol' });
    await act(async () => fireEvent.click(finish));
    await act(async () => fireEvent.click(finish));
    expect(onFinish).toHaveBeenCalledTimes(1);
    expect(screen.getByRole('button', { name: 'Geri' })).toHaveProperty('disabled', true);
    await act(async () => release());
    expect(screen.getByRole('button', { name: 'Geri' })).toHaveProperty('disabled', false);
  });
});
