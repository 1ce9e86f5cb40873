import { useEditorState, type Editor } from '@tiptap/react';
import type { ReactNode } from 'react';
import { cn } from '@shell/ui';

interface ToolbarButton {
  key: string;
  label: string;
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
      glyph: <strong>K</strong>,
      run: (e) => chain(e).toggleBold().run(),
      can: (e) => e.can().chain().toggleBold().run(),
      active: (e) => e.isActive('bold'),
    },
    {
      key: 'italic',
      label: 'İtalik',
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
      glyph: '↶',
      run: (e) => chain(e).undo().run(),
      can: (e) => e.can().chain().undo().run(),
    },
    {
      key: 'redo',
      label: 'Yinele',
      glyph: '↷',
      run: (e) => chain(e).redo().run(),
      can: (e) => e.can().chain().redo().run(),
    },
  ],
];

const BUTTONS = GROUPS.flat();

/** Formatting buttons of the contract editor: each has a Turkish name and announces whether it is on. */
export function EditorToolbar({ editor }: { editor: Editor | null }) {
  const state = useEditorState({
    editor,
    selector: ({ editor: current }) =>
      Object.fromEntries(
        BUTTONS.map((button) => [
          button.key,
          {
            enabled: current ? current.isEditable && button.can(current) : false,
            active: current && button.active ? button.active(current) : undefined,
          },
        ]),
      ),
  });
  return (
    <div
      role="toolbar"
      aria-label="Metin biçimlendirme"
      className="flex flex-wrap gap-1 rounded-md border border-app-border p-1"
    >
      {GROUPS.map((group, index) => (
        <div key={index} role="group" className="flex gap-1 border-r border-app-border pr-1 last:border-r-0">
          {group.map((button) => {
            const current = state?.[button.key];
            return (
              <button
                key={button.key}
                type="button"
                aria-label={button.label}
                title={button.label}
                aria-pressed={current?.active}
                disabled={!editor || !current?.enabled}
                onClick={() => editor && button.run(editor)}
                className={cn(
                  'h-8 min-w-8 rounded px-2 text-sm hover:bg-accent/10 disabled:opacity-40',
                  current?.active && 'bg-accent/20 font-semibold',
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
