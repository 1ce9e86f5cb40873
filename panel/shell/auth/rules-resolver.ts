import type { FieldErrors, FieldValues, Resolver } from 'react-hook-form';
import type { Rule } from './validation-rules';

export type FieldRules<T> = { [K in keyof T]: readonly Rule[] };

/**
 * Checks a form of text fields, each against its rules in order, reporting a field's first broken rule.
 * The sign-in forms use this instead of a schema library, which stays off the start page.
 */
export function rulesResolver<T extends FieldValues>(fields: FieldRules<T>): Resolver<T> {
  return (values) => {
    const errors: Record<string, { type: string; message: string }> = {};
    for (const name of Object.keys(fields) as (keyof T & string)[]) {
      const value: unknown = values[name];
      const broken = fields[name].find(([test]) => !test(typeof value === 'string' ? value : ''));
      if (broken) errors[name] = { type: 'custom', message: broken[1] };
    }
    return Object.keys(errors).length > 0
      ? { values: {}, errors: errors as FieldErrors<T> }
      : { values, errors: {} };
  };
}
