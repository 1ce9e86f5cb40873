import { useEditorState, type Editor } from '@tiptap/react';
import { useEffect, useRef, useState, type KeyboardEvent, type ReactNode } from 'react';
import { cn } from '@shell/ui';

interface ToolbarButton {
  key: string;
  label: string;
  /** The editor's own shortcut, told in the button's tooltip. */
  shortcut?: string;
  glyph: ReactNode;
  run: (editor: Editor) => void;
  can: (editor: Editor) => boolean;
  /** A formatting button shows whether the selection carries it. */
  active?: (editor: Editor) => boolean;
}

const chain = (editor: Editor) => editor.chain().focus();

const GROUPS: ToolbarButton[][] = [
  [
    {
      key: 'bold',
      label: 'Kalın',
      shortcut: 'Ctrl+B',
      glyph: <strong>K</strong>,
      run: (e) => chain(e).toggleBold().run(),
      can: (e) => e.can().chain().toggleBold().run(),
      active: (e) => e.isActive('bold'),
    },
    {
      key: 'italic',
      label: 'İtalik',
      shortcut: 'Ctrl+I',
      glyph: <em>İ</em>,
      run: (e) => chain(e).toggleItalic().run(),
      can: (e) => e.can().chain().toggleItalic().run(),
      active: (e) => e.isActive('italic'),
    },
  ],
  ([1, 2, 3] as const).map((level) => ({
    key: `heading-${level}`,
    label: `Başlık ${level}`,
    glyph: `B${level}`,
    run: (e: Editor) => chain(e).toggleHeading({ level }).run(),
    can: (e: Editor) => e.can().chain().toggleHeading({ level }).run(),
    active: (e: Editor) => e.isActive('heading', { level }),
  })),
  [
    {
      key: 'bullet-list',
      label: 'Madde işaretli liste',
      glyph: '•',
      run: (e) => chain(e).toggleBulletList().run(),
      can: (e) => e.can().chain().toggleBulletList().run(),
      active: (e) => e.isActive('bulletList'),
    },
    {
      key: 'ordered-list',
      label: 'Numaralı liste',
      glyph: '1.',
      run: (e) => chain(e).toggleOrderedList().run(),
      can: (e) => e.can().chain().toggleOrderedList().run(),
      active: (e) => e.isActive('orderedList'),
    },
  ],
  [
    {
      key: 'undo',
      label: 'Geri al',
      shortcut: 'Ctrl+Z',
      glyph: '↶',
      run: (e) => chain(e).undo().run(),
      can: (e) => e.can().chain().undo().run(),
    },
    {
      key: 'redo',
      label: 'Yinele',
      shortcut: 'Ctrl+Shift+Z',
      glyph: '↷',
      run: (e) => chain(e).redo().run(),
      can: (e) => e.can().chain().redo().run(),
    },
  ],
];

const BUTTONS = GROUPS.flat();
/** Each button's place in the toolbar's one row, for the arrow keys. */
const POSITION = new Map(BUTTONS.map((button, index) => [button.key, index]));

/** Where the arrow keys go from `from` among the enabled buttons, wrapping at the ends. */
export function nextEnabled(enabled: readonly boolean[], from: number, key: string): number {
  const count = enabled.length;
  const first = enabled.indexOf(true);
  if (first < 0) return from;
  if (key === 'Home') return first;
  if (key === 'End') return enabled.lastIndexOf(true);
  const step = key === 'ArrowRight' ? 1 : key === 'ArrowLeft' ? -1 : 0;
  if (step === 0) return from;
  for (let moved = 1; moved <= count; moved += 1) {
    const index = (((from + step * moved) % count) + count) % count;
    if (enabled[index]) return index;
  }
  return from;
}

export interface EditorToolbarProps {
  editor: Editor | null;
  /** Filled with a function that puts focus on the toolbar (the editor's Alt+F10). */
  focusRef?: { current: (() => void) | null };
}

/**
 * The formatting buttons of a rich-text field. Each has a Turkish name and announces whether it is on.
 * The toolbar is one stop of the Tab key: the arrow keys, Home and End move between its buttons, and
 * Alt+F10 in the text comes here, Escape goes back to the text.
 */
export function EditorToolbar({ editor, focusRef }: EditorToolbarProps) {
  const [current, setCurrent] = useState(0);
  const buttons = useRef<(HTMLButtonElement | null)[]>([]);
  const state = useEditorState({
    editor,
    selector: ({ editor: live }) =>
      Object.fromEntries(
        BUTTONS.map((button) => [
          button.key,
          {
            enabled: live ? live.isEditable && button.can(live) : false,
            active: live && button.active ? button.active(live) : undefined,
          },
        ]),
      ),
  });
  const enabled = BUTTONS.map((button) => Boolean(editor && state?.[button.key]?.enabled));
  // The Tab stop stays on an enabled button when the one it was on turns off (undo with nothing left).
  const stop = enabled[current] ? current : Math.max(enabled.indexOf(true), 0);
  const moveTo = (index: number) => {
    setCurrent(index);
    buttons.current[index]?.focus();
  };
  useEffect(() => {
    if (!focusRef) return;
    focusRef.current = () => {
      setCurrent(stop);
      buttons.current[stop]?.focus();
    };
    return () => {
      focusRef.current = null;
    };
  }, [focusRef, stop]);
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.key === 'Escape' && editor) {
      event.preventDefault();
      event.stopPropagation();
      // At once, where the selection was (the focus command waits for the next frame).
      editor.view.focus();
      return;
    }
    if (!['ArrowLeft', 'ArrowRight', 'Home', 'End'].includes(event.key)) return;
    event.preventDefault();
    moveTo(nextEnabled(enabled, stop, event.key));
  };
  return (
    <div
      role="toolbar"
      aria-label="Metin biçimlendirme"
      aria-orientation="horizontal"
      onKeyDown={onKeyDown}
      className="flex flex-wrap gap-1 rounded-md border border-app-border p-1"
    >
      {GROUPS.map((group, index) => (
        <div key={index} role="group" className="flex gap-1 border-r border-app-border pr-1 last:border-r-0">
          {group.map((button) => {
            const at = POSITION.get(button.key) ?? 0;
            const shown = state?.[button.key];
            const title = button.shortcut ? `${button.label} (${button.shortcut})` : button.label;
            return (
              <button
                key={button.key}
                ref={(node) => {
                  buttons.current[at] = node;
                }}
                type="button"
                aria-label={button.label}
                title={title}
                aria-pressed={shown?.active}
                aria-keyshortcuts={button.shortcut?.replace('Ctrl', 'Control')}
                tabIndex={at === stop ? 0 : -1}
                disabled={!enabled[at]}
                onFocus={() => setCurrent(at)}
                onClick={() => editor && button.run(editor)}
                className={cn(
                  'h-8 min-w-8 rounded px-2 text-sm hover:bg-accent/10 focus-visible:outline-2 focus-visible:outline-accent disabled:opacity-40',
                  shown?.active && 'bg-accent/20 font-semibold',
                )}
              >
                <span aria-hidden>{button.glyph}</span>
              </button>
            );
          })}
        </div>
      ))}
    </div>
  );
}
