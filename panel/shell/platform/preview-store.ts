import { useSyncExternalStore } from 'react';

export interface PreviewOptions {
  title?: string;
  /** Defaults to true. */
  printable?: boolean;
  /** When given, the dialog offers "İndir", saving the HTML under this name. */
  downloadName?: string;
}

export interface PreviewRequest extends PreviewOptions {
  html: string;
  /** Grows with every request, so a new preview always replaces the one on screen. */
  sequence: number;
}

let current: PreviewRequest | null = null;
let sequence = 0;
const listeners = new Set<() => void>();
const emit = () => listeners.forEach((listener) => listener());

export function openPreview(html: string, options: PreviewOptions = {}): void {
  sequence += 1;
  current = { ...options, html, sequence };
  emit();
}

export function closePreview(): void {
  current = null;
  emit();
}

export function usePreviewRequest(): PreviewRequest | null {
  return useSyncExternalStore(
    (listener) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    () => current,
  );
}
