import { describe, expect, it } from 'vitest';
import {
  edited,
  GROUP_MS,
  isDirty,
  isTextField,
  loaded,
  redone,
  savedAs,
  shortcutAction,
  UNDO_LIMIT,
  undone,
  type EditHistory,
} from './edit-history';

type Doc = { subject: string; hours: number };
const same = (a: Doc, b: Doc) => a.subject === b.subject && a.hours === b.hours;
const start: Doc = { subject: '', hours: 2 };

function typeLetters(history: EditHistory<Doc>, word: string, tag: string, from: number, gap: number) {
  let h = history;
  for (let i = 1; i <= word.length; i++)
    h = edited(h, { ...h.current, subject: word.slice(0, i) }, same, tag, from + i * gap);
  return h;
}

describe('edit-history: grouping into undo steps', () => {
  it('typing "Matematik" with keystrokes under 1500 ms apart is one step', () => {
    const typed = typeLetters(loaded(start), 'Matematik', 'row-1.subject', 1000, 400);
    expect(typed.current.subject).toBe('Matematik');
    expect(typed.past).toHaveLength(1);
    expect(undone(typed).current).toEqual(start);
  });

  it.each([
    ['a pause of 1500 ms or more', 'row-1.subject', GROUP_MS, 2],
    ['another field in between', null, 100, 2],
  ])('two edits become two steps with %s', (_name, secondTag, gap, steps) => {
    const first = edited(loaded(start), { ...start, subject: 'Fizik' }, same, 'row-1.subject', 1000);
    const tag = secondTag ?? 'row-1.hours';
    const second = edited(
      first,
      { ...first.current, hours: 3, subject: secondTag ? 'Fizikk' : 'Fizik' },
      same,
      tag,
      1000 + gap,
    );
    expect(second.past).toHaveLength(steps);
  });

  it('an edit that changes nothing adds no step and keeps redo', () => {
    const changed = edited(loaded(start), { ...start, hours: 4 }, same, 'hours', 0);
    const back = undone(changed);
    const noop = edited(back, { ...start }, same, 'hours', 10);
    expect(noop).toBe(back);
    expect(redone(noop).current.hours).toBe(4);
  });

  it('a new edit after undo drops the redo steps, and an undone step never joins the next edit', () => {
    const h = typeLetters(loaded(start), 'Ab', 'subject', 0, 100);
    const back = undone(h);
    const again = edited(back, { ...back.current, subject: 'X' }, same, 'subject', 250);
    expect(again.future).toEqual([]);
    expect(again.past).toHaveLength(1);
  });

  it(`keeps at most ${UNDO_LIMIT} steps, dropping the oldest`, () => {
    let h = loaded(start);
    for (let i = 1; i <= UNDO_LIMIT + 5; i++) h = edited(h, { ...start, hours: i }, same, null, i * 10_000);
    expect(h.past).toHaveLength(UNDO_LIMIT);
    expect(h.past[0]!.hours).toBe(5);
    let back = h;
    for (let i = 0; i < UNDO_LIMIT + 3; i++) back = undone(back);
    expect(back.current.hours).toBe(5);
  });
});

describe('edit-history: dirty state', () => {
  it('is dirty until the sent model is saved, and undoing back to the saved model is clean', () => {
    const h = edited(loaded(start), { ...start, hours: 5 }, same, null, 0);
    expect(isDirty(h, same)).toBe(true);
    expect(isDirty(undone(h), same)).toBe(false);
    const saved = savedAs(h, h.current);
    expect(isDirty(saved, same)).toBe(false);
    // Edits made while the save was on its way stay unsaved.
    const meanwhile = edited(saved, { ...start, hours: 6 }, same, null, 5000);
    expect(isDirty(savedAs(meanwhile, h.current), same)).toBe(true);
  });
});

describe('edit-history: shortcuts', () => {
  const key = (
    k: string,
    mods: Partial<{ ctrl: boolean; meta: boolean; shift: boolean; text: boolean }>,
  ) => ({
    key: k,
    ctrlKey: mods.ctrl ?? false,
    metaKey: mods.meta ?? false,
    shiftKey: mods.shift ?? false,
    inTextField: mods.text ?? false,
  });
  it.each([
    [key('z', { ctrl: true }), 'undo'],
    [key('z', { meta: true }), 'undo'],
    [key('Z', { ctrl: true, shift: true }), 'redo'],
    [key('y', { ctrl: true }), 'redo'],
    [key('z', {}), null],
    [key('z', { ctrl: true, text: true }), null],
    [key('x', { ctrl: true }), null],
  ])('%j → %s', (event, action) => {
    expect(shortcutAction(event)).toBe(action);
  });

  it.each([
    ['<input type="text">', true],
    ['<input type="checkbox">', false],
    ['<textarea></textarea>', true],
    ['<button>Geri al</button>', false],
  ])('%s is a text field: %s', (html, expected) => {
    const holder = document.createElement('div');
    holder.innerHTML = html;
    expect(isTextField(holder.firstElementChild)).toBe(expected);
  });
});
