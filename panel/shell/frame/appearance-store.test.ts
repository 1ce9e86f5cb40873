import { describe, expect, it } from 'vitest';
import { APPEARANCE_KEY, createAppearanceStore, legacyTourSeen, parseAppearance } from './appearance-store';

function memoryStorage(initial: Record<string, string> = {}) {
  const data = new Map(Object.entries(initial));
  let writes = 0;
  return {
    data,
    writes: () => writes,
    getItem: (key: string) => data.get(key) ?? null,
    setItem: (key: string, value: string) => {
      writes += 1;
      data.set(key, value);
    },
  };
}

describe('parseAppearance', () => {
  it.each<[string, unknown, object | null]>([
    ['another version is ignored whole', { v: 2, layout: 'demo1' }, null],
    ['not an object', 'demo1', null],
    [
      'an unknown container keeps the layout and uses auto',
      { v: 1, layout: 'demo1', container: 'wide', tourSeen: true },
      { layout: 'demo1', container: 'auto', tourSeen: true },
    ],
    [
      'an unknown layout falls back alone',
      { v: 1, layout: 'demo99', container: 'fluid' },
      { layout: 'demo4', container: 'fluid' },
    ],
    ['a tourSeen of another type uses its default', { v: 1, tourSeen: 'yes' }, { tourSeen: false }],
    [
      'options keep only booleans, texts and numbers',
      { v: 1, options: { a: true, b: 'x', c: 2, d: {}, e: null } },
      { options: { a: true, b: 'x', c: 2 } },
    ],
  ])('%s', (_name, stored, expected) => {
    const parsed = parseAppearance(stored, false);
    if (expected === null) expect(parsed).toBeNull();
    else expect(parsed).toMatchObject(expected);
  });
});

describe('legacyTourSeen', () => {
  it.each([
    ['{"isJoyride":false}', true],
    ['{"isJoyride":"false"}', true],
    ['{"isJoyride":true}', false],
    ['{}', false],
    ['not json', false],
  ])('%s → %s', (text, seen) => expect(legacyTourSeen(text)).toBe(seen));
});

describe('appearance store', () => {
  it('writes the defaults at once when the earlier panel dismissed its tour', () => {
    const storage = memoryStorage({ 'persist:root': '{"isJoyride":false}' });
    const store = createAppearanceStore(storage);
    expect(store.get().tourSeen).toBe(true);
    expect(JSON.parse(storage.data.get(APPEARANCE_KEY)!)).toMatchObject({
      v: 1,
      layout: 'demo4',
      tourSeen: true,
    });
  });

  it('writes nothing until something changes, and only when a field changes', () => {
    const storage = memoryStorage();
    const store = createAppearanceStore(storage);
    let notified = 0;
    store.subscribe(() => (notified += 1));
    expect(storage.writes()).toBe(0);
    store.set({ layout: 'demo4' });
    expect(storage.writes()).toBe(0);
    store.set({ layout: 'demo1' });
    store.set({ layout: 'demo1' });
    expect(storage.writes()).toBe(1);
    expect(notified).toBe(1);
  });

  it('reset returns to the defaults but keeps tourSeen', () => {
    const storage = memoryStorage({
      [APPEARANCE_KEY]: JSON.stringify({
        v: 1,
        layout: 'demo6',
        container: 'fluid',
        tourSeen: true,
        options: { x: 1 },
      }),
    });
    const store = createAppearanceStore(storage);
    store.reset();
    expect(store.get()).toEqual({ v: 1, layout: 'demo4', container: 'auto', tourSeen: true, options: {} });
  });

  it('keeps working in memory when storage refuses writes', () => {
    const store = createAppearanceStore({
      getItem: () => null,
      setItem: () => {
        throw new Error('quota');
      },
    });
    store.set({ layout: 'demo3' });
    expect(store.get().layout).toBe('demo3');
  });
});
