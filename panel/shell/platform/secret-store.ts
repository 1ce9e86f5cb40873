/** Names of the secrets the panel keeps for the running application. */
export type SecretName = 'gib';

export interface SecretStore {
  get(name: SecretName): string | null;
  /** null or an empty string removes the entry. */
  set(name: SecretName, value: string | null): void;
  clear(): void;
}

/** Secrets live in memory only: never in the browser's storage, never on disk. */
export function createSecretStore(): SecretStore {
  const secrets = new Map<SecretName, string>();
  return {
    get: (name) => secrets.get(name) || null,
    set(name, value) {
      if (value === null || value === '') secrets.delete(name);
      else secrets.set(name, value);
    },
    clear: () => secrets.clear(),
  };
}
