export interface FormEntry {
  name: string;
  value: unknown;
  /** Leaves out null and absent values instead of sending the texts "null" and "undefined". */
  skipNil?: boolean;
}

function append(form: FormData, name: string, value: unknown, skipNil: boolean) {
  if (skipNil && (value === null || value === undefined)) return;
  if (value instanceof Blob) form.append(name, value);
  else form.append(name, String(value));
}

/** Builds a multipart body; an array adds one part per element under the same name. */
export function buildFormData(entries: FormEntry[]): FormData {
  const form = new FormData();
  for (const { name, value, skipNil = false } of entries) {
    if (Array.isArray(value)) for (const element of value) append(form, name, element, skipNil);
    else append(form, name, value, skipNil);
  }
  return form;
}
