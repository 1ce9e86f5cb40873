import { useEffect } from 'react';
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useEditor, type Editor } from '@tiptap/react';
import StarterKit from '@tiptap/starter-kit';
import { afterEach, describe, expect, it } from 'vitest';
import { EditorToolbar } from './editor-toolbar';

afterEach(cleanup);

const held: { editor: Editor | null } = { editor: null };

function Harness() {
  const created = useEditor({
    extensions: [StarterKit],
    content: '<p>Sözleşme</p>',
    immediatelyRender: true,
  });
  useEffect(() => {
    held.editor = created;
  }, [created]);
  return <EditorToolbar editor={created} />;
}

const button = (name: string) => screen.getByRole('button', { name });

describe('contract editor toolbar', () => {
  it('formats the selection, shows what is on, and undoes and redoes', () => {
    render(<Harness />);
    expect(screen.getByRole('toolbar', { name: 'Metin biçimlendirme' })).toBeTruthy();
    expect((button('Geri al') as HTMLButtonElement).disabled).toBe(true);
    act(() => void held.editor!.commands.selectAll());

    fireEvent.click(button('Kalın'));
    expect(held.editor!.getHTML()).toBe('<p><strong>Sözleşme</strong></p>');
    expect(button('Kalın').getAttribute('aria-pressed')).toBe('true');
    expect(button('İtalik').getAttribute('aria-pressed')).toBe('false');

    fireEvent.click(button('Numaralı liste'));
    expect(held.editor!.getHTML()).toContain('<ol><li><p><strong>Sözleşme</strong></p></li></ol>');
    fireEvent.click(button('Geri al'));
    expect(held.editor!.getHTML()).toBe('<p><strong>Sözleşme</strong></p>');
    expect((button('Yinele') as HTMLButtonElement).disabled).toBe(false);
    fireEvent.click(button('Yinele'));
    expect(held.editor!.getHTML()).toContain('<ol>');
    fireEvent.click(button('Geri al'));

    fireEvent.click(button('Başlık 2'));
    expect(held.editor!.getHTML()).toMatch(/^<h2><strong>Sözleşme<\/strong><\/h2>/);
    act(() => void held.editor!.commands.setTextSelection(2));
    expect(button('Başlık 2').getAttribute('aria-pressed')).toBe('true');
    expect(button('Başlık 1').getAttribute('aria-pressed')).toBe('false');
  });

  it('offers nothing while there is no editor', () => {
    render(<EditorToolbar editor={null} />);
    expect(screen.getAllByRole('button').every((b) => (b as HTMLButtonElement).disabled)).toBe(true);
  });
});
