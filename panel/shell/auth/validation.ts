import { z } from 'zod';
import type { Rule } from './validation-rules';

export * from './validation-rules';

/** A text field reporting only its first broken rule, in the order given. */
export function textField(...rules: Rule[]) {
  return z.string().superRefine((value, ctx) => {
    const broken = rules.find(([test]) => !test(value));
    if (broken) ctx.addIssue({ code: 'custom', message: broken[1] });
  });
}
