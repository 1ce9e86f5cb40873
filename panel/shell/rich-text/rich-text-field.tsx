import { useEffect, useRef } from 'react';
import { EditorContent, useEditor } from '@tiptap/react';
import StarterKit from '@tiptap/starter-kit';
import { EditorToolbar } from './editor-toolbar';

export interface RichTextFieldProps {
  /** Given by the shell's `Field`, whose label then names the text (`<id>-label`). */
  id?: string;
  value: string;
  onChange: (html: string) => void;
  'aria-invalid'?: boolean;
  'aria-describedby'?: string;
  'aria-required'?: boolean;
  /** The text area's height limit, in pixels; it scrolls beyond. */
  maxHeight?: number;
}

/** A rich-text form field: the formatting toolbar above an editable text that reports its HTML. */
export function RichTextField({ id, value, onChange, maxHeight = 320, ...aria }: RichTextFieldProps) {
  const toToolbar = useRef<(() => void) | null>(null);
  const editor = useEditor({
    extensions: [StarterKit],
    content: value,
    editorProps: {
      attributes: {
        ...(id ? { id, 'aria-labelledby': `${id}-label` } : {}),
        role: 'textbox',
        'aria-multiline': 'true',
        style: `max-height: ${maxHeight}px`,
        class:
          'prose-sm min-h-24 overflow-y-auto rounded-b-md border border-t-0 border-app-border p-2 outline-none focus-visible:ring-2 focus-visible:ring-accent',
        ...(aria['aria-invalid'] ? { 'aria-invalid': 'true' } : {}),
        ...(aria['aria-required'] ? { 'aria-required': 'true' } : {}),
        ...(aria['aria-describedby'] ? { 'aria-describedby': aria['aria-describedby'] } : {}),
      },
      handleKeyDown: (_view, event) => {
        // Alt+F10 reaches the toolbar from the text, as in the common desktop editors.
        if (event.altKey && event.key === 'F10') {
          event.preventDefault();
          toToolbar.current?.();
          return true;
        }
        return false;
      },
    },
    onUpdate: ({ editor: current }) => onChange(current.getHTML()),
  });
  useEffect(() => {
    if (editor && value === '' && editor.getText() !== '') editor.commands.clearContent();
  }, [editor, value]);
  return (
    <div className="flex flex-col">
      <EditorToolbar editor={editor} focusRef={toToolbar} />
      <EditorContent editor={editor} />
    </div>
  );
}
