type PathValue = string | number | null | undefined;

/** Fills the `:name` segments of an endpoint template with URI-encoded values. */
export function apiPath(template: string, values: Record<string, PathValue> = {}): string {
  return template.replace(/:([A-Za-z_][A-Za-z0-9_]*)/g, (_match, name: string) => {
    const value = values[name];
    const usable =
      (typeof value === 'string' && value !== '') || (typeof value === 'number' && Number.isFinite(value));
    if (!usable)
      throw new Error(`apiPath: '${template}' yolu için ':${name}' parametresi eksik ya da geçersiz.`);
    return encodeURIComponent(String(value));
  });
}
