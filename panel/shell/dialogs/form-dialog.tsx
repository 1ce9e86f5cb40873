import { useEffect, useId, useRef, useState, type ReactNode } from 'react';
import {
  get,
  useForm,
  type FieldErrors,
  type DefaultValues,
  type FieldValues,
  type Path,
  type PathValue,
  type UseFormReturn,
} from 'react-hook-form';
import { zodResolver } from '@hookform/resolvers/zod';
import type { z } from 'zod';
import { reportUnexpected, toast } from '@shell/api';
import { deepEqual } from '@shell/lists';
import { Button, Dialog, DialogContent, Sheet, SheetContent } from '@shell/ui';

export type FormDialogSize = 'md' | 'lg' | 'xl' | 'sheet';

/** What the submit handler learns beside the values. */
export interface FormSubmission<V extends FieldValues> {
  /** The top-level fields the user changed since the form was filled. */
  changed: ReadonlySet<keyof V & string>;
}

/** The top-level fields react-hook-form marks dirty; a nested field counts for its parent. */
export function changedFields<V extends FieldValues>(dirty: object): Set<keyof V & string> {
  const hasTrue = (value: unknown): boolean =>
    value === true || (typeof value === 'object' && value !== null && Object.values(value).some(hasTrue));
  return new Set(
    Object.entries(dirty)
      .filter(([, value]) => hasTrue(value))
      .map(([key]) => key as keyof V & string),
  );
}

/**
 * Takes the user to the first field with an error in the order the form shows them. react-hook-form would
 * pick the first field that registered, and plain inputs register before the controlled ones render, so a
 * missing period or class left the focus far down on the address.
 */
export function focusFirstInvalid(form: HTMLElement | null, errors: FieldErrors): void {
  if (!form) return;
  const controls = form.querySelectorAll<HTMLElement>(
    'input[name]:not([type="hidden"]), select[name], textarea[name], [data-field-name]',
  );
  for (const control of controls) {
    const name = control.getAttribute('name') ?? control.dataset.fieldName ?? '';
    if (!name || !get(errors, name) || control.matches(':disabled')) continue;
    control.focus({ preventScroll: true });
    control.scrollIntoView?.({ block: 'center' });
    return;
  }
}

const WIDTHS: Record<Exclude<FormDialogSize, 'sheet'>, number> = { md: 500, lg: 800, xl: 1140 };

export interface FormDialogProps<V extends FieldValues, R> {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  title: ReactNode;
  description?: ReactNode;
  size?: FormDialogSize;
  schema: z.ZodType<V, any>; // eslint-disable-line @typescript-eslint/no-explicit-any
  defaultValues: DefaultValues<V>;
  /** The record being edited; the form is filled again when it changes deeply while open. */
  values?: DefaultValues<V> | null;
  submitLabel?: string;
  /** Keeps the submit button off, e.g. while the record to edit could not be read. */
  submitDisabled?: boolean;
  cancelLabel?: string;
  tone?: 'primary' | 'destructive';
  successMessage?: string | ((result: R) => string | null | undefined);
  /**
   * Values proposed for fields the record leaves empty (the active period of a new registration). They are
   * put in each time the form is filled, and when they arrive later (a lookup still loading) into fields
   * that are still empty and unedited; they count as the user's choice, so they are sent like one.
   */
  proposals?: Partial<V> | null;
  onSubmit: (values: V, submitted: FormSubmission<V>) => Promise<R>;
  children: (form: UseFormReturn<V>) => ReactNode;
}

/** The create and edit dialog of lists; it cannot be closed while it saves. */
export function FormDialog<V extends FieldValues, R = unknown>(props: FormDialogProps<V, R>) {
  const { open, onOpenChange, size = 'md', submitLabel = 'Kaydet', cancelLabel = 'Vazgeç' } = props;
  const form = useForm<V>({
    resolver: zodResolver(props.schema as never) as never,
    defaultValues: (props.values ?? props.defaultValues) as DefaultValues<V>,
    mode: 'onTouched',
    // The form's own order decides, not the order fields happened to register in (see focusFirstInvalid).
    shouldFocusError: false,
  });
  const [busy, setBusy] = useState(false);
  const formId = useId();
  const filledFrom = useRef<unknown>(undefined);
  // The proposals already put into the current fill; one the user clears stays cleared.
  const proposed = useRef<Set<string>>(new Set());

  useEffect(() => {
    if (!open) {
      filledFrom.current = undefined;
      return;
    }
    const source = props.values ?? props.defaultValues;
    if (filledFrom.current !== undefined && deepEqual(filledFrom.current, source)) return;
    filledFrom.current = source;
    form.reset(source as DefaultValues<V>);
    proposed.current = new Set();
  }, [open, props.values, props.defaultValues, form]);

  // After the fill above (effects run in order), so that a fill never wipes a proposal out.
  useEffect(() => {
    if (!open || !props.proposals) return;
    for (const [key, value] of Object.entries(props.proposals)) {
      if (value === undefined || value === null || value === '' || proposed.current.has(key)) continue;
      const name = key as Path<V>;
      const current: unknown = form.getValues(name);
      if ((current !== '' && current !== null && current !== undefined) || form.getFieldState(name).isDirty)
        continue;
      proposed.current.add(key);
      form.setValue(name, value as PathValue<V, Path<V>>, { shouldDirty: true });
    }
  });

  const close = (next: boolean) => {
    if (!next && busy) return;
    onOpenChange(next);
  };

  const submit = form.handleSubmit(
    async (values) => {
      setBusy(true);
      try {
        const result = await props.onSubmit(values, {
          changed: changedFields<V>(form.formState.dirtyFields),
        });
        const message =
          typeof props.successMessage === 'function' ? props.successMessage(result) : props.successMessage;
        if (message) toast.success(message);
        setBusy(false);
        onOpenChange(false);
      } catch (error) {
        setBusy(false);
        reportUnexpected('FormDialog', error);
      }
    },
    (errors) => focusFirstInvalid(document.getElementById(formId), errors),
  );

  const guard = (event: Event) => {
    if (busy) event.preventDefault();
  };
  const footer = (
    <>
      <Button type="button" variant="outline" disabled={busy} onClick={() => close(false)}>
        {cancelLabel}
      </Button>
      <Button
        type="submit"
        form={formId}
        loading={busy}
        disabled={props.submitDisabled}
        variant={props.tone === 'destructive' ? 'danger' : 'primary'}
      >
        {submitLabel}
      </Button>
    </>
  );
  const body = (
    <form id={formId} noValidate onSubmit={submit} className="flex flex-col gap-4">
      <fieldset disabled={busy} className="contents">
        {props.children(form)}
      </fieldset>
    </form>
  );

  if (size === 'sheet') {
    return (
      <Sheet open={open} onOpenChange={close}>
        <SheetContent
          title={props.title}
          description={props.description}
          onEscapeKeyDown={guard}
          onPointerDownOutside={guard}
          onInteractOutside={guard}
          footer={footer}
        >
          {body}
        </SheetContent>
      </Sheet>
    );
  }
  return (
    <Dialog open={open} onOpenChange={close}>
      <DialogContent
        title={props.title}
        description={props.description}
        size="xl"
        style={{ maxWidth: WIDTHS[size] }}
        hideClose={busy}
        onEscapeKeyDown={guard}
        onPointerDownOutside={guard}
        onInteractOutside={guard}
        footer={footer}
      >
        {body}
      </DialogContent>
    </Dialog>
  );
}
