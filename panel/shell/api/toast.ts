import type { ReactNode } from 'react';
import type { toast as SonnerToast } from 'sonner';
import { DEFAULT_ERROR_TEXT } from './api-error';

export const TOAST_DURATION_MS = 3000;

export interface ToastOptions {
  /** A toast with the same id replaces the one already shown. */
  id?: string;
  duration?: number;
  description?: ReactNode;
}

type Message = string | boolean | null | undefined;

// The toast library loads after the start page, with the toaster that shows its toasts (`AppToaster`).
// A toast asked for before the toaster is on the screen waits for it, in order, instead of being lost.
let connect: (sonner: typeof SonnerToast) => void = () => undefined;
const connected = new Promise<typeof SonnerToast>((resolve) => {
  connect = resolve;
});

/** Called by the mounted toaster: from now on toasts reach it. */
export function connectToaster(sonner: typeof SonnerToast) {
  connect(sonner);
}

function isShowable(message: Message): message is string {
  return typeof message === 'string' && message.trim() !== '';
}

function show(kind: 'success' | 'error' | 'warning' | 'info', message: string, options: ToastOptions) {
  void connected.then((sonner) =>
    sonner[kind](message, {
      id: options.id,
      duration: options.duration ?? TOAST_DURATION_MS,
      description: options.description,
    }),
  );
}

export const toast = {
  success(message: Message, options: ToastOptions = {}) {
    if (isShowable(message)) show('success', message, options);
  },
  /** An error always says something: an empty message shows the default text. */
  error(message: Message, options: ToastOptions = {}) {
    show('error', isShowable(message) ? message : DEFAULT_ERROR_TEXT, options);
  },
  warning(message: Message, options: ToastOptions = {}) {
    if (isShowable(message)) show('warning', message, options);
  },
  info(message: Message, options: ToastOptions = {}) {
    if (isShowable(message)) show('info', message, options);
  },
  dismiss(id?: string) {
    void connected.then((sonner) => sonner.dismiss(id));
  },
};
