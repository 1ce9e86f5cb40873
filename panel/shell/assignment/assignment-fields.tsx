import { useEffect } from 'react';
import type { UseMutationResult } from '@tanstack/react-query';
import { Controller, type FieldValues, type Path, type PathValue, type UseFormReturn } from 'react-hook-form';
import { toast } from '@shell/api';
import { BranchPicker, ClassPicker, branchAfterClassChange, useClassLookup } from '@shell/class-choice';
import { column } from '@shell/table';
import { Badge, Button, DateTimeField, Field, Input } from '@shell/ui';
import { DocumentLinks } from './document-links';

// The pieces homework and written exams share: work given to a class branch or to chosen students, with
// documents, a due time and a list whose columns say which of the two it is.

/** What the services store as documents: their addresses, newest last. */
type Addresses = readonly string[];

const ACCEPTED = 'application/pdf,application/msword';

/** "Sınıf" and "Şube" side by side; a branch that does not belong to a newly chosen class is cleared. */
export function ClassBranchFields<V extends FieldValues>({
  form,
  classField,
  branchField,
}: {
  form: UseFormReturn<V>;
  classField: Path<V>;
  branchField: Path<V>;
}) {
  const branches = useClassLookup('classBranches');
  const classId = form.watch(classField) as number | '';
  useEffect(() => {
    const branch = form.getValues(branchField) as number | '';
    const kept = branchAfterClassChange(branches.rows, classId, branch);
    if (kept !== branch) form.setValue(branchField, kept as PathValue<V, Path<V>>);
  }, [classId, branches.rows, form, branchField]);
  const errors = form.formState.errors as Record<string, { message?: string } | undefined>;
  return (
    <div className="grid gap-3 sm:grid-cols-2">
      <Controller
        control={form.control}
        name={classField}
        render={({ field }) => (
          <Field label="Sınıf" required error={errors[classField]?.message}>
            <ClassPicker value={field.value} onValueChange={field.onChange} />
          </Field>
        )}
      />
      <Controller
        control={form.control}
        name={branchField}
        render={({ field }) => (
          <Field label="Şube" required error={errors[branchField]?.message}>
            <BranchPicker
              filterByClass
              withClassName
              classId={classId}
              placeholder="Lütfen önce sınıf, daha sonrasında şube seçin"
              value={field.value}
              onValueChange={field.onChange}
            />
          </Field>
        )}
      />
    </div>
  );
}

/** The files picked in the create dialog; they are sent with the record. */
export function NewDocumentsField<V extends FieldValues>({
  form,
  name,
}: {
  form: UseFormReturn<V>;
  name: Path<V>;
}) {
  return (
    <Controller
      control={form.control}
      name={name}
      render={({ field }) => (
        <Field label="Doküman Ekle">
          <Input
            type="file"
            multiple
            accept={ACCEPTED}
            onChange={(event) => field.onChange([...(event.target.files ?? [])])}
          />
        </Field>
      )}
    />
  );
}

/**
 * The update dialog's documents: picked files are stored at once through `upload` and their addresses added
 * to the field `name`; each listed document can be taken off again.
 */
export function StoredDocumentsField<V extends FieldValues>({
  form,
  name,
  upload,
  listLabel,
}: {
  form: UseFormReturn<V>;
  name: Path<V>;
  upload: UseMutationResult<string[], unknown, File[]>;
  /** The list's accessible name ("Ödev dokümanları"). */
  listLabel: string;
}) {
  const addresses = (form.watch(name) ?? []) as Addresses;
  const store = (next: Addresses) =>
    form.setValue(name, next as PathValue<V, Path<V>>, { shouldDirty: true });
  return (
    <div className="flex flex-col">
      <Field label="Doküman Ekle">
        <Input
          type="file"
          multiple
          accept={ACCEPTED}
          disabled={upload.isPending}
          onChange={(event) => {
            const input = event.currentTarget;
            const files = [...(input.files ?? [])];
            if (files.length === 0) return;
            upload.mutate(files, {
              onSuccess: (added) => {
                store([...((form.getValues(name) ?? []) as Addresses), ...added]);
                toast.success('Doküman başarıyla yüklendi.');
              },
              onSettled: () => {
                input.value = '';
              },
            });
          }}
        />
      </Field>
      {addresses.length > 0 ? (
        <ul className="mt-2 flex flex-col gap-1 text-sm" aria-label={listLabel}>
          {addresses.map((address, index) => (
            <li key={address} className="flex items-center gap-2">
              <DocumentLinks addresses={[address]} first={index + 1} />
              <Button
                type="button"
                size="sm"
                variant="ghost"
                aria-label={`${index + 1}. Doküman Sil`}
                onClick={() => store(addresses.filter((kept) => kept !== address))}
              >
                Sil
              </Button>
            </li>
          ))}
        </ul>
      ) : null}
    </div>
  );
}

/**
 * A due day and time in the Turkish date-and-time field, kept as the services store it: the wall-clock time
 * written as UTC ("2026-12-28T10:00:00.000Z").
 */
export function WallClockInput({
  value,
  onChange,
  timeLabel,
  ...control
}: {
  value: string;
  onChange: (value: string) => void;
  /** The time input's accessible name ("Ödev Bitiş Saati"). */
  timeLabel: string;
  id?: string;
  'aria-invalid'?: boolean;
  'aria-describedby'?: string;
}) {
  return (
    <DateTimeField
      {...control}
      value={value}
      timeLabel={timeLabel}
      onValueChange={(next) => onChange(next ? `${next}:00.000Z` : '')}
    />
  );
}

/** The list's documents column: a badge per document, or "Doküman yok". */
export function documentsColumn<T>(documents: (row: T) => Addresses | null | undefined, width?: number) {
  return column.custom<T>('documents', 'Dokümanlar', {
    width,
    render: (row) => {
      const shown = documents(row) ?? [];
      return shown.length > 0 ? (
        <DocumentLinks addresses={shown} badges />
      ) : (
        <Badge tone="danger">Doküman yok</Badge>
      );
    },
  });
}

/** "Evet" when the work was given to chosen students, "Hayır" when to a whole class branch. */
export function individualColumn<T>(
  header: string,
  individual: (row: T) => boolean,
  options: { optional?: 'shown' | 'hidden' } = {},
) {
  return column.badge<T>('individual', header, {
    ...options,
    badge: (row) => (individual(row) ? { tone: 'success', text: 'Evet' } : { tone: 'danger', text: 'Hayır' }),
  });
}
