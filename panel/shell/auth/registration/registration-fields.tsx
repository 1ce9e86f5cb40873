import { Controller, useWatch, type UseFormReturn } from 'react-hook-form';
import { Alert, Field, Input } from '../../ui';
import { PasswordInput } from '../password-input';
import { formatPhone, type RegistrationValues } from './registration-form';
import { WEBSITE_DNS } from './website-dns';

type Form = UseFormReturn<RegistrationValues>;

const digitsOnly = (text: string, max: number) => text.replace(/\D/g, '').slice(0, max);

export function AccountFields({ form }: { form: Form }) {
  const { register, control } = form;
  const errors = form.formState.errors;
  return (
    <div className="grid gap-4 sm:grid-cols-2">
      <Field label="Adınız" error={errors.contact_name?.message}>
        <Input autoComplete="given-name" {...register('contact_name')} />
      </Field>
      <Field label="Soyadınız" error={errors.contact_surname?.message}>
        <Input autoComplete="family-name" {...register('contact_surname')} />
      </Field>
      <Controller
        control={control}
        name="contact_phone"
        render={({ field, fieldState }) => (
          <Field label="Telefon Numarası" error={fieldState.error?.message}>
            <Input
              type="tel"
              inputMode="numeric"
              autoComplete="tel-national"
              placeholder="(5__) ___-____"
              value={formatPhone(field.value)}
              onChange={(event) => field.onChange(digitsOnly(event.target.value, 10))}
              onBlur={field.onBlur}
              name={field.name}
              ref={field.ref}
            />
          </Field>
        )}
      />
      <Field label="Email" error={errors.email?.message}>
        <Input type="email" autoComplete="email" {...register('email')} />
      </Field>
    </div>
  );
}

export function CompanyFields({ form }: { form: Form }) {
  const { register, control } = form;
  const errors = form.formState.errors;
  const webSite = useWatch({ control, name: 'web_site' });
  return (
    <div className="grid gap-4 sm:grid-cols-2">
      <Field label="Kurum Adı" error={errors.company_name?.message}>
        <Input autoComplete="organization" {...register('company_name')} />
      </Field>
      <Controller
        control={control}
        name="tax_number"
        render={({ field, fieldState }) => (
          <Field label="Vergi No." error={fieldState.error?.message}>
            <Input
              inputMode="numeric"
              value={field.value}
              onChange={(event) => field.onChange(digitsOnly(event.target.value, 10))}
              onBlur={field.onBlur}
              name={field.name}
              ref={field.ref}
            />
          </Field>
        )}
      />
      <Field
        className="sm:col-span-2"
        label="Web Sitesi (isteğe bağlı)"
        error={errors.web_site?.message}
        hint="Alan adınız yoksa boş bırakın; sonra Hesap Ayarları'ndan ekleyebilirsiniz."
      >
        <Input placeholder="www.kurumunuz.com.tr" autoComplete="url" {...register('web_site')} />
      </Field>
      {webSite.trim() ? (
        <Alert tone="info" className="sm:col-span-2">
          Alan adınız, Hesap Ayarları&apos;nda doğrulandıktan sonra etkinleşir. Alan adınızın DNS ayarlarına
          şu kayıtları ekleyin: alan adının kendisi için <strong>A</strong> kaydı →{' '}
          {WEBSITE_DNS.aRecordTarget}, www için <strong>CNAME</strong> kaydı → {WEBSITE_DNS.cnameTarget}.
        </Alert>
      ) : null}
      <div aria-hidden="true" className="absolute -left-[9999px] h-px w-px overflow-hidden">
        <label htmlFor="registration-company-fax">Faks</label>
        <input id="registration-company-fax" tabIndex={-1} autoComplete="off" {...register('company_fax')} />
      </div>
    </div>
  );
}

export function PasswordFields({ form }: { form: Form }) {
  const { register, control } = form;
  const errors = form.formState.errors;
  const inviting = useWatch({ control, name: 'is_invite' });
  return (
    <div className="flex flex-col gap-4">
      <Field label="Şifre" error={errors.password?.message}>
        <PasswordInput autoComplete="new-password" {...register('password')} />
      </Field>
      <label className="flex items-center gap-3 text-sm font-medium">
        <input type="checkbox" role="switch" className="size-4 accent-accent" {...register('is_invite')} />
        Davet kodunuz var mı?
      </label>
      {inviting ? (
        <Field label="Davet Kodunuz" error={errors.invitation_code?.message}>
          <Input autoComplete="off" {...register('invitation_code')} />
        </Field>
      ) : null}
    </div>
  );
}
