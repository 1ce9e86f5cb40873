import { useRef, useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { Controller, type UseFormReturn } from 'react-hook-form';
import { FormDialog, useConfirm } from '@shell/dialogs';
import { formatMoney } from '@shell/format';
import { useListParams } from '@shell/lists';
import { usePermission } from '@shell/permissions';
import { useCompanyScope } from '@shell/session';
import { DataTable, column } from '@shell/table';
import { Button, Field, Input, MoneyInput, Textarea, FormDateField } from '@shell/ui';
import {
  lessonPackagesOptions,
  useLessonPackageDelete,
  useLessonPackageSave,
  type PackagePaging,
} from '../api/lesson-package-calls';
import {
  packageDeleteLines,
  packageFormValues,
  packageSchema,
  perLessonHint,
  type LessonPackage,
  type PackageValues,
} from '../api/lesson-packages';

const DEFAULTS = { page: 1, limit: 10 };

/** A specialized academy's lesson packages for one student: paged list, add, edit and delete. */
export function PackagesTab({ studentId }: { studentId: number }) {
  const { companyId } = useCompanyScope();
  const confirm = useConfirm();
  const canCreate = usePermission('ROLE_APPLICATIONS_CREATE');
  const list = useListParams({ defaults: DEFAULTS, apply: 'auto' });
  // Paging parameters are sent only once the user has changed page or size.
  const [paged, setPaged] = useState(false);
  const applied = list.applied ?? DEFAULTS;
  if (!paged && (applied.page !== DEFAULTS.page || applied.limit !== DEFAULTS.limit)) setPaged(true);
  const paging: PackagePaging = paged ? { page: applied.page, limit: applied.limit } : {};
  const packages = useQuery(lessonPackagesOptions(companyId, studentId, paging));
  const [editing, setEditing] = useState<LessonPackage | 'new' | null>(null);
  const loaded = editing && editing !== 'new' ? editing : undefined;
  const edited = useRef<{ lesson_count?: boolean; price?: boolean }>({});
  const open = (next: LessonPackage | 'new') => {
    edited.current = {};
    setEditing(next);
  };
  const save = useLessonPackageSave(studentId);
  const remove = useLessonPackageDelete(studentId);

  return (
    <>
      <DataTable<LessonPackage>
        label="Paketler"
        title="Paketler"
        data={packages.data}
        list={list}
        isLoading={packages.isLoading}
        isFetching={packages.isFetching}
        error={packages.error}
        onRetry={() => void packages.refetch()}
        noun="paket"
        empty={{ message: 'Henüz paket bulunamadı' }}
        toolbar={
          canCreate ? (
            <Button size="sm" onClick={() => open('new')}>
              Paket Ekle
            </Button>
          ) : null
        }
        columns={[
          column.custom<LessonPackage>('name', 'Paket Adı', {
            value: (row) => row.name,
            render: (row) => (
              <div className="flex flex-col">
                <span className="font-medium">{row.name || 'Paket Adı'}</span>
                {row.description ? <span className="text-xs text-app-muted">{row.description}</span> : null}
              </div>
            ),
          }),
          column.custom<LessonPackage>('lesson_count', 'Ders Hakkı', {
            width: 120,
            render: (row) => `${row.lesson_count ?? 0} Ders`,
          }),
          column.custom<LessonPackage>('price', 'Paket Ücreti', {
            width: 150,
            align: 'end',
            render: (row) => (
              <div className="flex flex-col items-end">
                <span>{formatMoney(row.price ?? 0)}</span>
                {row.price_per_lesson !== null && row.price_per_lesson !== undefined ? (
                  <span className="text-xs text-app-muted">
                    Ders başı: {formatMoney(row.price_per_lesson)}
                  </span>
                ) : null}
              </div>
            ),
          }),
          column.date<LessonPackage>('start_date', 'Başlangıç Tarihi'),
          column.date<LessonPackage>('end_date', 'Bitiş Tarihi'),
          column.badge<LessonPackage>('is_active', 'Durum', {
            badge: (row) =>
              row.is_active === true ? { tone: 'success', text: 'Aktif' } : { tone: 'danger', text: 'Pasif' },
          }),
        ]}
        rowActions={[
          {
            key: 'edit',
            label: 'Düzenle',
            permission: 'ROLE_APPLICATIONS_CREATE',
            onSelect: (row) => open(row),
          },
          {
            key: 'delete',
            label: 'Sil',
            tone: 'destructive',
            permission: 'ROLE_APPLICATIONS_DELETE',
            onSelect: (row) =>
              void confirm({
                title: 'Paket Sil',
                message: (
                  <span className="flex flex-col gap-1">
                    {packageDeleteLines(row).map((line) => (
                      <span key={line}>{line}</span>
                    ))}
                  </span>
                ),
                confirmLabel: 'Paketi Sil',
                tone: 'destructive',
                successMessage: 'Paket başarıyla silindi.',
                onConfirm: () => remove.mutateAsync(row),
              }),
          },
        ]}
      />
      <FormDialog<PackageValues>
        open={editing !== null}
        onOpenChange={(open) => {
          if (!open) setEditing(null);
        }}
        size="sheet"
        title={loaded ? 'Paket Düzenle' : 'Paket Ekle'}
        submitLabel={loaded ? 'Güncelle' : 'Paket Ekle'}
        schema={packageSchema}
        defaultValues={packageFormValues(loaded)}
        values={editing === null ? null : packageFormValues(loaded)}
        successMessage={loaded ? 'Paket başarıyla güncellendi.' : 'Paket başarıyla oluşturuldu.'}
        onSubmit={(values) => save.mutateAsync({ values, row: loaded, edited: { ...edited.current } })}
      >
        {(form) => (
          <PackageFields
            form={form}
            onEdited={(name) => {
              edited.current[name] = true;
            }}
          />
        )}
      </FormDialog>
    </>
  );
}

function PackageFields({
  form,
  onEdited,
}: {
  form: UseFormReturn<PackageValues>;
  onEdited: (name: 'lesson_count' | 'price') => void;
}) {
  const errors = form.formState.errors;
  const hint = perLessonHint(form.watch('price'), form.watch('lesson_count'));
  return (
    <>
      <Field label="Paket Adı" required error={errors.name?.message}>
        <Input {...form.register('name')} placeholder="Paket adını giriniz" autoComplete="off" />
      </Field>
      <Field label="Ders Hakkı" required error={errors.lesson_count?.message}>
        <Input
          type="number"
          min={1}
          step={1}
          {...form.register('lesson_count', {
            valueAsNumber: true,
            onChange: () => onEdited('lesson_count'),
          })}
        />
      </Field>
      <Controller
        control={form.control}
        name="price"
        render={({ field }) => (
          <Field label="Paket Ücreti (₺)" required error={errors.price?.message}>
            <MoneyInput
              name={field.name}
              value={field.value}
              onChange={(value) => {
                onEdited('price');
                field.onChange(value ?? Number.NaN);
              }}
              onBlur={field.onBlur}
            />
          </Field>
        )}
      />
      {hint ? <p className="text-sm text-app-muted">{hint}</p> : null}
      <Controller
        control={form.control}
        name="is_active"
        render={({ field }) => (
          <label className="flex items-center gap-2 text-sm">
            <input
              type="checkbox"
              role="switch"
              aria-label="Durum"
              checked={field.value}
              onChange={(event) => field.onChange(event.target.checked)}
            />
            <span>Durum: {field.value ? 'Aktif' : 'Pasif'}</span>
          </label>
        )}
      />
      <Field label="Başlangıç Tarihi" required error={errors.start_date?.message}>
        <FormDateField control={form.control} name="start_date" deps={['end_date']} />
      </Field>
      <Field label="Bitiş Tarihi" required error={errors.end_date?.message}>
        <FormDateField control={form.control} name="end_date" />
      </Field>
      <Field label="Açıklama" error={errors.description?.message}>
        <Textarea
          rows={3}
          {...form.register('description')}
          placeholder="Paket açıklamasını giriniz (isteğe bağlı)"
        />
      </Field>
    </>
  );
}
