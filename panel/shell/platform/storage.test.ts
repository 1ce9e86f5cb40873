import { describe, expect, it, vi } from 'vitest';
import { createSecretStore } from './secret-store';
import { createGuardedStore, createStorageWrapper } from './storage';

function memoryStorage(): Storage {
  const values = new Map<string, string>();
  return {
    get length() {
      return values.size;
    },
    clear: () => values.clear(),
    key: (index) => [...values.keys()][index] ?? null,
    getItem: (key) => values.get(key) ?? null,
    setItem: (key, value) => void values.set(key, String(value)),
    removeItem: (key) => void values.delete(key),
  };
}

describe('storage wrapper', () => {
  it('reads and writes JSON, returning null for missing, broken or null values', () => {
    const backing = memoryStorage();
    const wrapper = createStorageWrapper(createGuardedStore('localStorage', () => backing));
    wrapper.set('kelvora.a', { b: [1, 'ç'] });
    expect(wrapper.get('kelvora.a')).toEqual({ b: [1, 'ç'] });
    backing.setItem('kelvora.broken', '{nope');
    backing.setItem('kelvora.null', 'null');
    expect(wrapper.get('kelvora.broken')).toBeNull();
    expect(wrapper.get('kelvora.null')).toBeNull();
    expect(wrapper.get('kelvora.none')).toBeNull();
    wrapper.set('kelvora.a', undefined);
    expect(backing.getItem('kelvora.a')).toBeNull();
    wrapper.setRaw('kelvora.raw', 'düz metin');
    expect(wrapper.getRaw('kelvora.raw')).toBe('düz metin');
  });

  it('keeps values in memory for this page when the storage throws, and drops the copy once it works again', () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const backing = memoryStorage();
    let broken = true;
    const guarded = createGuardedStore('sessionStorage', () => {
      if (broken) throw new DOMException('denied', 'SecurityError');
      return backing;
    });
    const wrapper = createStorageWrapper(guarded);

    expect(wrapper.get('kelvora.k')).toBeNull();
    wrapper.set('kelvora.k', 1);
    expect(wrapper.get('kelvora.k')).toBe(1);
    expect(warn).toHaveBeenCalledWith(
      'Tarayıcı deposuna yazılamadı (sessionStorage); değer yalnızca bu sayfa için bellekte tutuluyor.',
    );

    broken = false;
    wrapper.set('kelvora.k', 2);
    backing.setItem('kelvora.k', '3');
    expect(wrapper.get('kelvora.k')).toBe(3);
  });

  it('survives a storage whose writes fail (quota) while reads work', () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    const backing = memoryStorage();
    backing.setItem = () => {
      throw new DOMException('full', 'QuotaExceededError');
    };
    const wrapper = createStorageWrapper(createGuardedStore('localStorage', () => backing));
    wrapper.set('kelvora.big', 'x');
    expect(wrapper.get('kelvora.big')).toBe('x');
    wrapper.remove('kelvora.big');
    expect(wrapper.get('kelvora.big')).toBeNull();
  });
});

describe('secret store', () => {
  it('keeps secrets in memory only and forgets empty ones', () => {
    const setItem = vi.spyOn(Storage.prototype, 'setItem');
    const secrets = createSecretStore();
    secrets.set('gib', 'kullanici:parola');
    expect(secrets.get('gib')).toBe('kullanici:parola');
    secrets.set('gib', '');
    expect(secrets.get('gib')).toBeNull();
    secrets.set('gib', 'a');
    secrets.clear();
    expect(secrets.get('gib')).toBeNull();
    expect(setItem).not.toHaveBeenCalled();
  });
});
