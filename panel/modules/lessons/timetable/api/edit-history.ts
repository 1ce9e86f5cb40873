/**
 * The builder's edit history: the current and saved models, earlier models
 * for undo and undone ones for redo. Models are values (engine documents);
 * `same` tells whether two of them hold the same timetable.
 */
export const UNDO_LIMIT = 60;
/** Edits with the same tag this close together form one undo step. */
export const GROUP_MS = 1500;

export interface EditHistory<M> {
  current: M;
  saved: M;
  past: M[];
  future: M[];
  lastTag: string | null;
  lastAt: number;
}

export type Same<M> = (a: M, b: M) => boolean;

/** A freshly loaded model: current and saved, with nothing to undo. */
export function loaded<M>(model: M): EditHistory<M> {
  return { current: model, saved: model, past: [], future: [], lastTag: null, lastAt: 0 };
}

/**
 * Applies an edit. An edit that changes nothing adds no step; one with the
 * tag of the previous edit within GROUP_MS joins its step.
 */
export function edited<M>(
  history: EditHistory<M>,
  next: M,
  same: Same<M>,
  tag: string | null,
  now: number,
): EditHistory<M> {
  if (same(next, history.current)) return history;
  const joins =
    tag !== null && tag === history.lastTag && now - history.lastAt < GROUP_MS && history.past.length > 0;
  const past = joins ? history.past : [...history.past, history.current].slice(-UNDO_LIMIT);
  return { ...history, current: next, past, future: [], lastTag: tag, lastAt: now };
}

export function undone<M>(history: EditHistory<M>): EditHistory<M> {
  const previous = history.past.at(-1);
  if (previous === undefined) return history;
  return {
    ...history,
    current: previous,
    past: history.past.slice(0, -1),
    future: [...history.future, history.current],
    lastTag: null,
  };
}

export function redone<M>(history: EditHistory<M>): EditHistory<M> {
  const next = history.future.at(-1);
  if (next === undefined) return history;
  return {
    ...history,
    current: next,
    past: [...history.past, history.current].slice(-UNDO_LIMIT),
    future: history.future.slice(0, -1),
    lastTag: null,
  };
}

/** After a save: the model that was sent is the saved one (edits made meanwhile stay dirty). */
export function savedAs<M>(history: EditHistory<M>, sent: M): EditHistory<M> {
  return { ...history, saved: sent };
}

export function isDirty<M>(history: EditHistory<M>, same: Same<M>): boolean {
  return !same(history.current, history.saved);
}

export interface ShortcutKey {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
  /** The focus is in a text field: the field keeps its own undo. */
  inTextField: boolean;
}

/** Ctrl (or Cmd) + Z undoes; Ctrl + Shift + Z or Ctrl + Y redoes. */
export function shortcutAction(event: ShortcutKey): 'undo' | 'redo' | null {
  if (event.inTextField || !(event.ctrlKey || event.metaKey)) return null;
  const key = event.key.toLowerCase();
  if (key === 'z') return event.shiftKey ? 'redo' : 'undo';
  if (key === 'y' && !event.shiftKey) return 'redo';
  return null;
}

/** Whether a key event's target is a field that edits text. */
export function isTextField(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  if (
    target.isContentEditable ||
    target instanceof HTMLTextAreaElement ||
    target instanceof HTMLSelectElement
  )
    return true;
  if (!(target instanceof HTMLInputElement)) return false;
  return !['checkbox', 'radio', 'button', 'submit', 'reset', 'range', 'color', 'file'].includes(target.type);
}
