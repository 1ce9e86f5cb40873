export { EditorToolbar, nextEnabled, type EditorToolbarProps } from './editor-toolbar';
export { RichTextField, type RichTextFieldProps } from './rich-text-field';
