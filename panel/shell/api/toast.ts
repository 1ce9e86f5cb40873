import type { ReactNode } from 'react';
import { toast as sonner } from 'sonner';
import { DEFAULT_ERROR_TEXT } from './api-error';

export const TOAST_DURATION_MS = 3000;

export interface ToastOptions {
  /** A toast with the same id replaces the one already shown. */
  id?: string;
  duration?: number;
  description?: ReactNode;
}

type Message = string | boolean | null | undefined;

function isShowable(message: Message): message is string {
  return typeof message === 'string' && message.trim() !== '';
}

function show(kind: 'success' | 'error' | 'warning' | 'info', message: string, options: ToastOptions) {
  sonner[kind](message, {
    id: options.id,
    duration: options.duration ?? TOAST_DURATION_MS,
    description: options.description,
  });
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
    sonner.dismiss(id);
  },
};
