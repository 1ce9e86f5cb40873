import { useEffect, useMemo, useRef } from 'react';
import { Controller, type UseFormReturn } from 'react-hook-form';
import { FormDialog } from '@shell/dialogs';
import { DigitsInput, IdentityNumberInput } from '@shell/inputs';
import { useSessionUser } from '@shell/session';
import { Button, Field, FormDateField, Input, MoneyInput, Textarea } from '@shell/ui';
import {
  INTERVAL_OPTIONS,
  MODE_TEXTS,
  definiteBody,
  definiteSchema,
  formValues,
  seedFor,
  type DefiniteMode,
  type DefiniteValues,
} from '../api/definite-registration';
import { useSaveDefiniteRegistration } from '../api/definite-registration-mutation';
import { useGenerateEmail } from '../api/generate-email-mutation';
import { useLookup } from '../api/lookups-query';
import type { Registration } from '../api/registration-types';
import { PlanPreview } from './plan-preview';
import { LookupSelect } from '@shell/class-choice';
import { BranchPicker, ClassPicker } from '@shell/class-choice';

export interface DefiniteRegistrationSheetProps {
  mode: DefiniteMode;
  record?: Registration | null;
  open: boolean;
  onOpenChange: (open: boolean) => void;
}

const NOTES: Partial<Record<DefiniteMode, string>> = {
  new: 'Kayıt oluşturulunca "Telefon Numarası"na yazılan numaraya (veli telefonuna değil), kurumun SMS entegrasyonu üzerinden bilgilendirme SMS\'i gider.',
  convert:
    'Kayıt oluşturulunca "Telefon Numarası"na yazılan numaraya (veli telefonuna değil), kurumun SMS entegrasyonu üzerinden bilgilendirme SMS\'i gider.',
  renew:
    'Kayıt yenilenince "Telefon Numarası"na yazılan numaraya (veli telefonuna değil), kurumun SMS entegrasyonu üzerinden bilgilendirme SMS\'i gider.',
};

type Form = UseFormReturn<DefiniteValues>;

/** Clears a branch that does not belong to a newly chosen class. */
function BranchFollowsClass({
  form,
  branchClass,
}: {
  form: Form;
  branchClass: (branch: number) => number | undefined;
}) {
  const classId = form.watch('class');
  useEffect(() => {
    const branch = form.getValues('class_branch');
    if (branch === '' || branchClass(branch) === undefined) return;
    if (branchClass(branch) !== classId) {
      const state = form.getFieldState('class_branch');
      form.setValue('class_branch', '', {
        shouldDirty: true,
        shouldValidate: state.isTouched || form.formState.isSubmitted,
      });
    }
  }, [classId, form, branchClass]);
  return null;
}

/** The definite-registration side sheet: new, convert, update and renew. */
export function DefiniteRegistrationSheet({
  mode,
  record,
  open,
  onOpenChange,
}: DefiniteRegistrationSheetProps) {
  const user = useSessionUser();
  const isAcademy = user.company?.is_specialized_academy === true;
  const classes = useLookup('classes', open);
  const branches = useLookup('classBranches', open);
  const periods = useLookup('periods', open);
  const methods = useLookup('paymentMethods', open);
  const installments = useLookup('installments', open);
  const generate = useGenerateEmail();
  const save = useSaveDefiniteRegistration(mode, record);
  const seed = useMemo(() => seedFor(mode, record), [mode, record]);
  const defaults = useMemo(() => formValues(seed, mode, isAcademy), [seed, mode, isAcademy]);
  const formRef = useRef<Form | null>(null);
  // A registration without a period starts in the institution's active one.
  const activePeriod = periods.rows.find((row) => row.is_active === true)?.id;
  const proposals = useMemo(
    () => (activePeriod === undefined ? null : { active_period: activePeriod }),
    [activePeriod],
  );
  const schema = useMemo(
    () =>
      definiteSchema(
        {
          classIds: classes.isSuccess ? new Set(classes.rows.map((row) => row.id)) : undefined,
          branchIds: branches.isSuccess ? new Set(branches.rows.map((row) => row.id)) : undefined,
        },
        !isAcademy,
      ),
    [classes.isSuccess, classes.rows, branches.isSuccess, branches.rows, isAcademy],
  );
  const branchClass = useMemo(() => {
    const byId = new Map(branches.rows.map((row) => [row.id, Number(row.classes_id)]));
    return (branch: number) => byId.get(branch);
  }, [branches.rows]);

  return (
    <FormDialog<DefiniteValues, string>
      open={open}
      onOpenChange={onOpenChange}
      size="sheet"
      title={MODE_TEXTS[mode].title}
      submitLabel={MODE_TEXTS[mode].title}
      schema={schema}
      defaultValues={defaults}
      proposals={proposals}
      successMessage={(message) => message}
      onSubmit={async (values) => {
        const dirty = formRef.current?.formState.dirtyFields ?? {};
        const edited = new Set(Object.keys(dirty).filter((key) => dirty[key as keyof DefiniteValues]));
        return save.mutateAsync(definiteBody(seed, values, edited, mode, user.company_id));
      }}
    >
      {(form) => {
        formRef.current = form;
        const errors = form.formState.errors;
        const propose = async (
          target: 'email' | 'parent_email',
          nameField: 'name_lastname' | 'parent_name_lastname',
        ) => {
          const edited = form.getFieldState(nameField).isDirty;
          const name = edited
            ? form.getValues(nameField)
            : String(seed[nameField] ?? form.getValues(nameField));
          try {
            const proposal = await generate.mutateAsync(name);
            if (proposal)
              form.setValue(target, proposal, { shouldDirty: true, shouldTouch: true, shouldValidate: true });
          } catch {
            // The failure has been shown; the field stays as it was.
          }
        };
        const text = (name: keyof DefiniteValues, label: string, required = false) => (
          <Field label={label} required={required} error={errors[name]?.message}>
            <Input {...form.register(name)} autoComplete="off" />
          </Field>
        );
        const select = (
          name: 'active_period' | 'payment_method' | 'payment_installment' | 'installment_maturity_range',
          label: string,
          options: readonly { value: number; label: string }[],
        ) => (
          <Controller
            control={form.control}
            name={name}
            render={({ field }) => (
              <Field label={label} required error={errors[name]?.message}>
                <LookupSelect
                  name={field.name}
                  placeholder="Seçiniz"
                  emptyText="Seçenek bulunamadı"
                  options={options}
                  ref={field.ref}
                  value={field.value}
                  onValueChange={field.onChange}
                  onBlur={field.onBlur}
                />
              </Field>
            )}
          />
        );
        const digits = (
          name: 'identity' | 'parent_identity' | 'phone' | 'parent_phone' | 'monthly_date',
          label: string,
          required: boolean,
        ) => (
          <Controller
            control={form.control}
            name={name}
            render={({ field }) => (
              <Field label={label} required={required} error={errors[name]?.message}>
                {name === 'identity' || name === 'parent_identity' ? (
                  <IdentityNumberInput
                    ref={field.ref}
                    name={field.name}
                    value={field.value}
                    onValueChange={field.onChange}
                    onBlur={field.onBlur}
                  />
                ) : (
                  <DigitsInput
                    ref={field.ref}
                    name={field.name}
                    type={name === 'monthly_date' ? 'text' : 'tel'}
                    length={name === 'monthly_date' ? 2 : 10}
                    value={field.value}
                    onValueChange={field.onChange}
                    onBlur={field.onBlur}
                  />
                )}
              </Field>
            )}
          />
        );
        const classId = form.watch('class');
        return (
          <>
            <BranchFollowsClass form={form} branchClass={branchClass} />
            {select(
              'active_period',
              'Dönem',
              periods.rows.map((row) => ({
                value: row.id,
                label: `${row.name ?? ''}${row.is_active === true ? ' - Aktif Dönem' : ''}`,
              })),
            )}
            <Field label="Okul" hint="(Zorunlu değil)" error={errors.scholl?.message}>
              <Input {...form.register('scholl')} />
            </Field>
            {digits('identity', 'T.C Kimlik Numarası', true)}
            {text('name_lastname', 'Adı Soyadı', true)}
            <Field label="Doğum Tarihi" required error={errors.date_of_birth?.message}>
              <FormDateField control={form.control} name="date_of_birth" />
            </Field>
            <Field label="Email" required error={errors.email?.message}>
              <Input type="email" {...form.register('email')} disabled={generate.isPending} />
            </Field>
            <div>
              <Button
                type="button"
                size="sm"
                variant="outline"
                disabled={generate.isPending}
                onClick={() => void propose('email', 'name_lastname')}
              >
                Email Oluştur
              </Button>
            </div>
            {digits('phone', 'Telefon Numarası', true)}
            <Controller
              control={form.control}
              name="class"
              render={({ field }) => (
                <Field label="Sınıfı" required error={errors.class?.message}>
                  <ClassPicker
                    ref={field.ref}
                    name={field.name}
                    placeholder="Seçiniz"
                    value={field.value}
                    onValueChange={field.onChange}
                    onBlur={field.onBlur}
                  />
                </Field>
              )}
            />
            <Controller
              control={form.control}
              name="class_branch"
              render={({ field }) => (
                <Field label="Şube" required error={errors.class_branch?.message}>
                  <BranchPicker
                    ref={field.ref}
                    name={field.name}
                    placeholder="Seçiniz"
                    filterByClass
                    classId={classId}
                    value={field.value}
                    onValueChange={field.onChange}
                    onBlur={field.onBlur}
                  />
                </Field>
              )}
            />
            {digits('parent_identity', 'Veli T.C Kimlik Numarası', false)}
            {text('parent_name_lastname', 'Veli Adı Soyadı')}
            {digits('parent_phone', 'Veli Telefon Numarası', false)}
            <Field label="Veli Email" error={errors.parent_email?.message}>
              <Input type="email" {...form.register('parent_email')} disabled={generate.isPending} />
            </Field>
            <div>
              <Button
                type="button"
                size="sm"
                variant="outline"
                disabled={generate.isPending}
                onClick={() => void propose('parent_email', 'parent_name_lastname')}
              >
                Email Oluştur
              </Button>
            </div>
            {isAcademy ? null : (
              <Controller
                control={form.control}
                name="registration_fee"
                render={({ field }) => (
                  <Field label="Kayıt Ücreti" required error={errors.registration_fee?.message}>
                    <MoneyInput
                      ref={field.ref}
                      name={field.name}
                      value={field.value === '' ? null : field.value}
                      onChange={(amount) => field.onChange(amount ?? '')}
                      onBlur={field.onBlur}
                    />
                  </Field>
                )}
              />
            )}
            <Field label="Adres" required error={errors.address?.message}>
              <Textarea rows={3} {...form.register('address')} />
            </Field>
            {select(
              'payment_method',
              'Ödeme Yöntemi',
              methods.rows.map((row) => ({ value: row.id, label: row.name ?? '' })),
            )}
            {select(
              'payment_installment',
              'Taksit',
              installments.rows.map((row) => ({
                value: row.id,
                label: `${row.number_of_installments ?? ''} Taksit`,
              })),
            )}
            {digits('monthly_date', 'Düzenli Ödeme Günü', true)}
            {select('installment_maturity_range', 'Taksit Vade Aralığı', INTERVAL_OPTIONS)}
            <Field label="İlk Taksit Ödeme Tarihi" error={errors.first_installment_date?.message}>
              <FormDateField control={form.control} name="first_installment_date" />
            </Field>
            <Field label="Kayıt Tarihi" error={errors.created_at?.message}>
              <FormDateField control={form.control} name="created_at" />
            </Field>
            <PlanPreview values={form.watch()} context={{ mode, seed, options: installments.rows }} />
            <Field label="Not" error={errors.notes?.message}>
              <Textarea rows={3} {...form.register('notes')} />
            </Field>
            {NOTES[mode] ? <p className="text-xs text-app-muted">{NOTES[mode]}</p> : null}
          </>
        );
      }}
    </FormDialog>
  );
}
