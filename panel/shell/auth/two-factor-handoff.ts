import type { Id } from '../session';

export interface TwoFactorHandoff {
  id: Id;
  email: string;
  from?: string;
}

// Held in memory only: a reload, or opening the code page directly, finds nothing and returns to login.
let pending: { key: string; handoff: TwoFactorHandoff } | null = null;

export function holdTwoFactor(handoff: TwoFactorHandoff): string {
  const key = `${Date.now().toString(36)}-${Math.random().toString(36).slice(2)}`;
  pending = { key, handoff };
  return key;
}

export function takeTwoFactor(key: unknown): TwoFactorHandoff | null {
  if (!pending || typeof key !== 'string' || key !== pending.key) return null;
  const { id, email } = pending.handoff;
  const usableId = (typeof id === 'number' && Number.isFinite(id)) || (typeof id === 'string' && id !== '');
  return usableId && typeof email === 'string' && email !== '' ? pending.handoff : null;
}

export function dropTwoFactor(): void {
  pending = null;
}
