import { Controller } from 'react-hook-form';
import { FormDialog } from '@shell/dialogs';
import { IdentityNumberInput, DigitsInput } from '@shell/inputs';
import { Button, Field, Input, FormDateField } from '@shell/ui';
import { useGenerateEmail } from '../api/generate-email-mutation';
import {
  EMPTY_PRE_REGISTRATION,
  preRegistrationSchema,
  preRegistrationSuccess,
  useCreatePreRegistration,
  type PreRegistrationValues,
} from '../api/pre-registration-create-mutation';
import { ClassPicker } from '@shell/class-choice';

export interface PreRegistrationSheetProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
}

/** The side sheet that records a pre-registration. */
export function PreRegistrationSheet({ open, onOpenChange }: PreRegistrationSheetProps) {
  const create = useCreatePreRegistration();
  const generate = useGenerateEmail();
  return (
    <FormDialog<PreRegistrationValues, PreRegistrationValues>
      open={open}
      onOpenChange={onOpenChange}
      size="sheet"
      title="Ön Kayıt Oluştur"
      submitLabel="Ön Kayıt oluştur"
      schema={preRegistrationSchema}
      defaultValues={EMPTY_PRE_REGISTRATION}
      successMessage={preRegistrationSuccess}
      onSubmit={async (values) => {
        await create.mutateAsync(values);
        return values;
      }}
    >
      {(form) => {
        const errors = form.formState.errors;
        const proposeEmail = async () => {
          try {
            const proposal = await generate.mutateAsync(form.getValues('name_lastname'));
            if (proposal)
              form.setValue('email', proposal, {
                shouldDirty: true,
                shouldTouch: true,
                shouldValidate: true,
              });
          } catch {
            // The failure has been shown; the field stays as it was.
          }
        };
        return (
          <>
            <Controller
              control={form.control}
              name="identity"
              render={({ field }) => (
                <Field label="T.C Kimlik Numarası" required error={errors.identity?.message}>
                  <IdentityNumberInput
                    name={field.name}
                    value={field.value}
                    onValueChange={field.onChange}
                    onBlur={field.onBlur}
                  />
                </Field>
              )}
            />
            <Field label="Adı Soyadı" required error={errors.name_lastname?.message}>
              <Input {...form.register('name_lastname')} autoComplete="off" />
            </Field>
            <Field label="Doğum Tarihi" required error={errors.date_of_birth?.message}>
              <FormDateField control={form.control} name="date_of_birth" />
            </Field>
            <Field label="Email" required error={errors.email?.message}>
              <Input
                type="email"
                {...form.register('email')}
                disabled={generate.isPending}
                autoComplete="off"
              />
            </Field>
            <div>
              <Button
                type="button"
                variant="outline"
                size="sm"
                loading={generate.isPending}
                onClick={proposeEmail}
              >
                Email Oluştur
              </Button>
            </div>
            <Controller
              control={form.control}
              name="phone"
              render={({ field }) => (
                <Field label="Telefon Numarası" required error={errors.phone?.message}>
                  <DigitsInput
                    name={field.name}
                    type="tel"
                    placeholder="5XX XXX XX XX"
                    length={10}
                    value={field.value}
                    onValueChange={field.onChange}
                    onBlur={field.onBlur}
                  />
                </Field>
              )}
            />
            <Controller
              control={form.control}
              name="class"
              render={({ field }) => (
                <Field label="Sınıfı" required error={errors.class?.message}>
                  <ClassPicker
                    name={field.name}
                    placeholder="Seçiniz"
                    value={field.value}
                    onValueChange={field.onChange}
                    onBlur={field.onBlur}
                  />
                </Field>
              )}
            />
            <p className="text-xs text-app-muted">
              Ön kayıt oluşturulunca &quot;Telefon Numarası&quot;na yazılan numaraya, kurumun SMS entegrasyonu
              üzerinden bilgilendirme SMS&apos;i gider.
            </p>
          </>
        );
      }}
    </FormDialog>
  );
}
