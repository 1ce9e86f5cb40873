import { act, cleanup, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { startProgress } from './progress';
import { TopProgressBar } from './top-progress-bar';

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const opacity = () => screen.getByTestId('top-progress-bar').style.opacity;

describe('TopProgressBar', () => {
  it('appears only for work that lasts 400 ms and goes once every piece is done', () => {
    vi.useFakeTimers();
    render(<TopProgressBar />);
    let quick: () => void = () => {};
    act(() => void (quick = startProgress()));
    act(() => vi.advanceTimersByTime(399));
    act(() => quick());
    act(() => vi.advanceTimersByTime(1000));
    expect(opacity()).toBe('0');

    let first: () => void = () => {};
    let second: () => void = () => {};
    act(() => {
      first = startProgress();
      second = startProgress();
    });
    act(() => vi.advanceTimersByTime(400));
    expect(opacity()).toBe('1');
    act(() => {
      first();
      first();
    });
    expect(opacity()).toBe('1');
    act(() => second());
    expect(opacity()).toBe('0');
  });
});
