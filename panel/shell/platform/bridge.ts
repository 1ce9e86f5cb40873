/**
 * The desktop host's command bridge, injected into the page before any of its scripts.
 * Its presence is how the panel knows it runs inside the desktop host.
 */
export interface HostBridge {
  invoke<T = unknown>(
    command: string,
    payload?: Record<string, unknown> | Uint8Array | ArrayBuffer,
    options?: { headers?: Record<string, string> },
  ): Promise<T>;
}

export const BRIDGE_GLOBAL = '__KELVORA_HOST__';

export function findHostBridge(scope: object = globalThis): HostBridge | null {
  const candidate = (scope as Record<string, unknown>)[BRIDGE_GLOBAL] as Partial<HostBridge> | undefined;
  return candidate && typeof candidate.invoke === 'function' ? (candidate as HostBridge) : null;
}

/** The host rejects with a text; anything else is turned into one. */
export function hostErrorText(error: unknown, fallback: string): string {
  if (typeof error === 'string' && error) return error;
  if (error instanceof Error && error.message) return error.message;
  return fallback;
}
