import { describe, expect, it, vi } from 'vitest';
import { RELOAD_GUARD_KEY, reloadApp } from './reload-guard';
import type { RawStore } from './storage';

const NOW = 1_750_000_000_000;

function deps(initial: string | null, options: { writable?: boolean } = {}) {
  const values = new Map<string, string>();
  if (initial !== null) values.set(RELOAD_GUARD_KEY, initial);
  const store: RawStore = {
    getItem: (key) => values.get(key) ?? null,
    setItem: (key, value) => {
      if (options.writable !== false) values.set(key, value);
    },
    removeItem: (key) => void values.delete(key),
  };
  return { store, now: () => NOW, reload: vi.fn(), values };
}

describe('reloadApp', () => {
  it.each([
    ['no earlier reload', null, true],
    ['one 5 minutes ago', String(NOW - 300000), true],
    ['one an hour ago', String(NOW - 3600000), true],
    ['one 4 minutes ago', String(NOW - 240000), false],
    ['one just now', String(NOW), false],
    ['a time in the future', String(NOW + 60000), false],
    ['an unreadable value', 'dün', false],
    ['zero', '0', false],
  ])('with %s, reloads: %s', (_label, stored, reloads) => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    const d = deps(stored);
    expect(reloadApp('preload-error', d)).toBe(reloads);
    expect(d.reload).toHaveBeenCalledTimes(reloads ? 1 : 0);
    if (reloads) expect(d.values.get(RELOAD_GUARD_KEY)).toBe(String(NOW));
  });

  it('logs why it does not reload again', () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    reloadApp('preload-error', deps(String(NOW - 1000)));
    expect(warn).toHaveBeenCalledWith('Uygulama az önce yenilendi (preload-error); yeniden yenilenmiyor.');
  });

  it('does not reload when the guard cannot be stored', () => {
    const d = deps(null, { writable: false });
    expect(reloadApp('preload-error', d)).toBe(false);
    expect(d.reload).not.toHaveBeenCalled();
  });

  it('reloads only once for two failures in a row', () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    const d = deps(null);
    expect([reloadApp('preload-error', d), reloadApp('preload-error', d)]).toEqual([true, false]);
    expect(d.reload).toHaveBeenCalledTimes(1);
  });
});
