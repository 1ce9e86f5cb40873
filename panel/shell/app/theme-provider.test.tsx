import { act, cleanup, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { THEME_STORAGE_KEY, ThemeProvider, useTheme, type ThemeChoice } from './theme-provider';

function mockSystemDark(dark: boolean) {
  const listeners = new Set<(event: MediaQueryListEvent) => void>();
  vi.spyOn(window, 'matchMedia').mockImplementation(
    (query) =>
      ({
        matches: dark,
        media: query,
        addEventListener: (_: string, listener: (event: MediaQueryListEvent) => void) =>
          listeners.add(listener),
        removeEventListener: (_: string, listener: (event: MediaQueryListEvent) => void) =>
          listeners.delete(listener),
      }) as unknown as MediaQueryList,
  );
  return (next: boolean) =>
    listeners.forEach((listener) => listener({ matches: next } as MediaQueryListEvent));
}

const CHOICES: ThemeChoice[] = ['light', 'dark', 'system'];

function Probe() {
  const theme = useTheme();
  return (
    <>
      <span data-testid="theme">{`${theme.theme}/${theme.resolvedTheme}`}</span>
      {CHOICES.map((choice) => (
        <button key={choice} onClick={() => theme.setTheme(choice)}>
          {choice}
        </button>
      ))}
    </>
  );
}

const choose = (choice: ThemeChoice) => act(() => screen.getByRole('button', { name: choice }).click());

afterEach(() => {
  cleanup();
  localStorage.clear();
  document.documentElement.classList.remove('dark');
  vi.restoreAllMocks();
});

describe('ThemeProvider', () => {
  it.each([
    ['dark', false, 'dark/dark'],
    ['light', true, 'light/light'],
    [null, true, 'system/dark'],
    ['mor', false, 'system/light'],
  ])('reads the stored choice %j (system dark: %s) as %s', (stored, systemDark, shown) => {
    mockSystemDark(systemDark);
    if (stored) localStorage.setItem(THEME_STORAGE_KEY, stored);
    const { getByTestId } = render(
      <ThemeProvider>
        <Probe />
      </ThemeProvider>,
    );
    expect(getByTestId('theme').textContent).toBe(shown);
    expect(document.documentElement.classList.contains('dark')).toBe(shown.endsWith('/dark'));
  });

  it('stores a new choice, follows the system while on "system", and keeps working without storage', () => {
    const systemChanges = mockSystemDark(false);
    const { getByTestId } = render(
      <ThemeProvider>
        <Probe />
      </ThemeProvider>,
    );
    choose('dark');
    expect(localStorage.getItem(THEME_STORAGE_KEY)).toBe('dark');
    expect(document.documentElement.classList.contains('dark')).toBe(true);

    choose('system');
    expect(getByTestId('theme').textContent).toBe('system/light');
    act(() => systemChanges(true));
    expect(document.documentElement.classList.contains('dark')).toBe(true);

    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('denied', 'SecurityError');
    });
    choose('light');
    expect(document.documentElement.classList.contains('dark')).toBe(false);
  });
});
