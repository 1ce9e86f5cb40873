import type { ApiError } from './api-error';

/**
 * The clients read the access token and report a rejected one through this bridge, so that the
 * client does not depend on the session module (which itself calls the client).
 */
export interface SessionBridge {
  accessToken: () => string | null;
  onTokenRejected: (error: ApiError) => void;
}

let bridge: SessionBridge = { accessToken: () => null, onTokenRejected: () => {} };

export function connectSession(next: SessionBridge): void {
  bridge = next;
}

export function sessionBridge(): SessionBridge {
  return bridge;
}
