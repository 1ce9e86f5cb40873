import { useEffect } from 'react';
import { EditorContent, useEditor } from '@tiptap/react';
import StarterKit from '@tiptap/starter-kit';

interface ExamDescriptionFieldProps {
  id?: string;
  value: string;
  onChange: (html: string) => void;
  'aria-invalid'?: boolean;
  'aria-describedby'?: string;
}

/** A written exam's description: rich text, at most 320 pixels high. */
export function ExamDescriptionField({ id, value, onChange, ...aria }: ExamDescriptionFieldProps) {
  const editor = useEditor({
    extensions: [StarterKit],
    content: value,
    editorProps: {
      attributes: {
        id: id ?? '',
        role: 'textbox',
        'aria-multiline': 'true',
        'aria-labelledby': id ? `${id}-label` : '',
        class:
          'prose-sm min-h-24 max-h-[320px] overflow-y-auto rounded-md border border-app-border p-2 outline-none',
        ...(aria['aria-invalid'] ? { 'aria-invalid': 'true' } : {}),
        ...(aria['aria-describedby'] ? { 'aria-describedby': aria['aria-describedby'] } : {}),
      },
    },
    onUpdate: ({ editor: current }) => onChange(current.getHTML()),
  });
  useEffect(() => {
    if (editor && value === '' && editor.getText() !== '') editor.commands.clearContent();
  }, [editor, value]);
  return <EditorContent editor={editor} />;
}
