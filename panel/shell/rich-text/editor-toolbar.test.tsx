import { useEffect } from 'react';
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useEditor, type Editor } from '@tiptap/react';
import StarterKit from '@tiptap/starter-kit';
import { afterEach, describe, expect, it } from 'vitest';
import { EditorToolbar, nextEnabled } from './editor-toolbar';
import { RichTextField } from './rich-text-field';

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

describe('rich-text toolbar', () => {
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

  it('is one stop of the Tab key, moved by the arrow keys over the buttons that can be used', () => {
    render(<Harness />);
    const stops = screen.getAllByRole('button').filter((b) => b.tabIndex === 0);
    expect(stops.map((b) => b.getAttribute('aria-label'))).toEqual(['Kalın']);
    const toolbar = screen.getByRole('toolbar');
    button('Kalın').focus();
    fireEvent.keyDown(toolbar, { key: 'ArrowRight' });
    expect(document.activeElement).toBe(button('İtalik'));
    // Undo and redo have nothing to do yet: End stops on the last button that works, and the arrows wrap.
    fireEvent.keyDown(toolbar, { key: 'End' });
    expect(document.activeElement).toBe(button('Numaralı liste'));
    fireEvent.keyDown(toolbar, { key: 'ArrowRight' });
    expect(document.activeElement).toBe(button('Kalın'));
    fireEvent.keyDown(toolbar, { key: 'ArrowLeft' });
    expect(document.activeElement).toBe(button('Numaralı liste'));
    expect(screen.getAllByRole('button').filter((b) => b.tabIndex === 0)).toEqual([button('Numaralı liste')]);
  });
});

describe('rich-text field', () => {
  it('is named by its field label and reaches its toolbar with Alt+F10 and back with Escape', () => {
    render(
      <>
        <label id="details-label">Ödev Detayı</label>
        <RichTextField id="details" value="<p>Metin</p>" onChange={() => undefined} />
      </>,
    );
    const text = screen.getByRole('textbox', { name: 'Ödev Detayı' });
    text.focus();
    fireEvent.keyDown(text, { key: 'F10', altKey: true });
    expect(document.activeElement).toBe(button('Kalın'));
    fireEvent.keyDown(screen.getByRole('toolbar'), { key: 'Escape' });
    expect(text.contains(document.activeElement)).toBe(true);
  });
});

describe('nextEnabled', () => {
  const on = true;
  const off = false;
  it.each([
    ['right over a disabled button', [on, on, off, on], 1, 'ArrowRight', 3],
    ['right wraps to the start', [on, off, on], 2, 'ArrowRight', 0],
    ['left wraps past disabled ones', [off, on, on], 1, 'ArrowLeft', 2],
    ['alone it stays', [on, off, off], 0, 'ArrowRight', 0],
    ['Home is the first enabled', [off, on, on], 2, 'Home', 1],
    ['End is the last enabled', [on, on, off], 0, 'End', 1],
    ['nothing enabled keeps the place', [off, off], 1, 'End', 1],
    ['other keys keep the place', [on, on], 0, 'ArrowDown', 0],
  ])('%s', (_name, enabled, from, key, expected) => {
    expect(nextEnabled(enabled, from, key)).toBe(expected);
  });
});
