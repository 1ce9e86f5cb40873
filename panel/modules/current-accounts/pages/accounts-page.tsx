import { useQuery } from '@tanstack/react-query';
import { Controller, type UseFormReturn } from 'react-hook-form';
import { Link, useNavigate } from 'react-router';
import { z } from 'zod';
import { FilterItem, SearchField } from '@shell/filters';
import { ListPage } from '@shell/list-page';
import { useListParams } from '@shell/lists';
import { useCompanyScope } from '@shell/session';
import { column, phoneDisplay } from '@shell/table';
import { Badge, cn, Field, Input, Textarea } from '@shell/ui';
import { fieldControlClasses } from '@shell/ui/input';
import { StudentCombobox, useStudentLookup } from '@modules/applications';
import { BalanceBadge } from '@modules/finance-accounts/components/balance-badge';
import {
  accountCreateBody,
  accountsQuery,
  accountUpdateBody,
  accountValuesOf,
  digitsOf,
  displayName,
  emptyAccount,
  employeesLookupQuery,
  identityOf,
  linkBadge,
  linkOf,
  splitFullName,
  useCurrentAccountChange,
  type AccountValues,
  type CurrentAccount,
} from '../api/current-accounts';

const text = (missing: string, short: string) => z.string().trim().min(1, missing).min(2, short);

export const accountSchema = z
  .object({
    isCompany: z.enum(['Personal', 'Corporate']),
    link: z.enum(['staff', 'student', 'other']),
    unique_id: z.string(),
    name: z.string(),
    surname: z.string(),
    company_name: z.string(),
    identity: z.string(),
    tax_office: z.string(),
    tax_number: z.string(),
    phone: z.string(),
    email: z.string(),
    address: z.string(),
    description: z.string(),
  })
  .superRefine((values, context) => {
    const issue = (path: keyof AccountValues, message: string) =>
      context.addIssue({ code: 'custom', path: [path], message });
    const check = (path: keyof AccountValues, schema: z.ZodTypeAny) => {
      const result = schema.safeParse(values[path]);
      if (!result.success) issue(path, result.error.issues[0]?.message ?? '');
    };
    const phone = digitsOf(values.phone);
    if (phone === '') issue('phone', 'Telefon numarasını belirtmeniz gerekmektedir.');
    else if (phone.length < 10) issue('phone', 'Lütfen geçerli bir telefon numarası belirtin.');
    if (values.email.trim() === '') issue('email', 'Lütfen geçerli bir e-posta adresi belirtin');
    else if (!z.string().email().safeParse(values.email.trim()).success)
      issue('email', 'Lütfen geçerli bir e-posta adresi belirtin.');
    check('address', text('Lütfen bir cari hesap adresi belirtin', 'Adresi en az 2 karakter belirtin.'));
    if (values.isCompany === 'Corporate') {
      check(
        'company_name',
        text('Lütfen cari hesap adını belirtin.', 'Cari hesap adını en az 2 karakter belirtin.'),
      );
      check(
        'tax_office',
        text(
          'Lütfen cari hesap vergi dairesini belirtin.',
          'Cari hesap vergi dairesini en az 2 karakter belirtin.',
        ),
      );
      const tax = digitsOf(values.tax_number);
      if (tax === '') issue('tax_number', 'Lütfen cari hesap vergi numarasını belirtin.');
      else if (tax.length !== 10) issue('tax_number', 'Cari hesap vergi numarasını 10 karakter belirtin.');
      return;
    }
    check('name', text('Lütfen cari hesap adını belirtin.', 'Cari hesap adını en az 2 karakter belirtin.'));
    check(
      'surname',
      text('Lütfen cari hesap soyadını belirtin.', 'Cari hesap soyadını en az 2 karakter belirtin.'),
    );
    const identity = digitsOf(values.identity);
    if (identity === '') issue('identity', 'Lütfen cari hesap TC kimlik numarasını belirtin.');
    else if (identity.length !== 11)
      issue('identity', 'Cari hesap TC kimlik numarasını 11 karakter belirtin.');
  }) as unknown as z.ZodType<AccountValues>;

function AccountName({ row }: { row: CurrentAccount }) {
  const badge = linkBadge(row.unique_id);
  return (
    <Link to={`/finance/current-accounts/lists/detail/${row.id}`} className="flex items-center gap-2">
      <span aria-hidden="true" className="flex flex-col items-center text-lg">
        {badge ? (
          <Badge tone="primary" className="text-[10px]">
            {badge}
          </Badge>
        ) : null}
        {row.is_company ? '🏢' : '👤'}
      </span>
      <span className="flex flex-col">
        <span className="font-medium">{displayName(row)}</span>
        <span className="text-xs text-app-muted">{row.email}</span>
      </span>
      {badge ? <span className="sr-only">{badge}</span> : null}
    </Link>
  );
}

const columns = [
  column.custom<CurrentAccount>('name', 'Ad Soyad / Şirket Adı', {
    render: (row) => <AccountName row={row} />,
  }),
  column.custom<CurrentAccount>('phone', 'Telefon No', {
    width: 160,
    render: (row) => phoneDisplay(String(row.phone ?? '')),
  }),
  column.custom<CurrentAccount>('identity', 'TC / Vergi No', { width: 150, render: identityOf }),
  column.custom<CurrentAccount>('bakiye', 'Bakiye', {
    align: 'end',
    width: 150,
    render: (row) => <BalanceBadge value={row.bakiye} />,
  }),
];

function Choice<V extends string>({
  legend,
  value,
  options,
  onChange,
}: {
  legend: string;
  value: V;
  options: readonly (readonly [V, string])[];
  onChange: (value: V) => void;
}) {
  return (
    <fieldset className="flex flex-wrap gap-4">
      <legend className="sr-only">{legend}</legend>
      {options.map(([key, label]) => (
        <label key={key} className="flex items-center gap-2 text-sm">
          <input type="radio" checked={value === key} onChange={() => onChange(key)} />
          {label}
        </label>
      ))}
    </fieldset>
  );
}

function AccountFields({ form, creating }: { form: UseFormReturn<AccountValues>; creating: boolean }) {
  const { companyId } = useCompanyScope();
  const students = useStudentLookup({ byUniqueId: true, limit: 1000 });
  const staff = useQuery(employeesLookupQuery(companyId)).data ?? [];
  const errors = form.formState.errors;
  const kind = form.watch('isCompany');
  const link = form.watch('link');
  const corporate = kind === 'Corporate';
  const locked = !corporate && link !== 'other';
  const fill = (values: Partial<AccountValues>) => {
    for (const [key, value] of Object.entries(values))
      form.setValue(key as keyof AccountValues, value, { shouldDirty: true, shouldValidate: true });
  };
  const field = (
    name: keyof AccountValues,
    label: string,
    props: { full?: boolean; inputMode?: 'numeric' } = {},
  ) => (
    <Field
      label={label}
      required
      error={errors[name]?.message}
      className={props.full ? 'md:col-span-2' : undefined}
    >
      <Input inputMode={props.inputMode} readOnly={locked} {...form.register(name)} />
    </Field>
  );
  return (
    <div className="grid gap-3 md:grid-cols-2">
      {creating ? (
        <div className="space-y-2 md:col-span-2">
          <Choice
            legend="Hesap türü"
            value={kind}
            options={[
              ['Personal', 'Bireysel Hesap'],
              ['Corporate', 'Kurumsal Hesap'],
            ]}
            onChange={(next) => form.reset(emptyAccount(next), { keepDefaultValues: true })}
          />
          {!corporate ? (
            <Choice
              legend="Bağlı kayıt"
              value={link}
              options={[
                ['staff', 'Personel'],
                ['student', 'Öğrenci'],
                ['other', 'Diğer'],
              ]}
              onChange={(next) => form.reset(emptyAccount('Personal', next), { keepDefaultValues: true })}
            />
          ) : null}
        </div>
      ) : null}
      {creating && !corporate && link === 'student' ? (
        <div className="space-y-1 md:col-span-2">
          <Field label="Öğrenci Seçin:">
            <StudentCombobox
              options={students.options}
              loading={students.isLoading}
              value={form.watch('unique_id')}
              onValueChange={(value, option) => {
                const record = option?.record;
                const { name, surname } = splitFullName(record?.name_lastname ?? '');
                fill({
                  unique_id: String(value),
                  name,
                  surname,
                  phone: digitsOf(record?.phone),
                  email: String(record?.email ?? ''),
                  identity: digitsOf(record?.identity),
                  address: String(record?.address ?? ''),
                  description: record
                    ? `${String(record.unique_id ?? '')} ID numaralı öğrenci kaydından otomatik oluşturulmuştur.`
                    : '',
                });
              }}
              placeholder="Öğrenci seçin"
            />
          </Field>
          {students.options.length === 0 && !students.isLoading ? (
            <p className="text-xs text-app-muted">Öğrenci kaydı bulunamadı</p>
          ) : null}
          <p className="text-xs text-app-muted">
            Öğrenci seçiminde cari hesap bilgileri değiştirilemez.
            <br />
            Bilgilerde değişiklik yapmak istiyorsanız kayıt işlemleri sayfasından yapmalısınız.
          </p>
        </div>
      ) : null}
      {creating && !corporate && link === 'staff' ? (
        <div className="space-y-1 md:col-span-2">
          <Field label="Personel Seçin:">
            <select
              className={cn(fieldControlClasses, 'h-9')}
              value={form.watch('unique_id')}
              onChange={(event) => {
                const option = staff.find((row) => row.value === event.target.value);
                const record = option?.record;
                fill({
                  unique_id: event.target.value,
                  name: record?.name ?? '',
                  surname: record?.surname ?? '',
                  phone: digitsOf(record?.phone),
                  email: record?.email ?? '',
                  identity: digitsOf(record?.identity),
                  address: record?.address ?? '',
                  description: record
                    ? `${record.unique_id ?? ''} ID numaralı personel kaydından otomatik oluşturulmuştur.`
                    : '',
                });
              }}
            >
              <option value="">{staff.length ? 'Personel seçin' : 'Personel kaydı bulunamadı'}</option>
              {staff.map((row) => (
                <option key={row.value} value={row.value}>
                  {row.label}
                </option>
              ))}
            </select>
          </Field>
          <p className="text-xs text-app-muted">
            Personel seçiminde cari hesap bilgileri değiştirilemez.
            <br />
            Bilgilerde değişiklik yapmak istiyorsanız personel yönetimi sayfasından yapmalısınız.
          </p>
        </div>
      ) : null}
      {corporate ? (
        <>
          {field('company_name', 'Firma Tam Adı', { full: true })}
          {field('tax_office', 'Vergi Dairesi')}
          {field('tax_number', 'Vergi No', { inputMode: 'numeric' })}
        </>
      ) : (
        <>
          {field('name', 'Adı')}
          {field('surname', 'Soyadı')}
          {field('identity', 'TC Kimlik No', { inputMode: 'numeric' })}
        </>
      )}
      <Field label="Telefon No" required error={errors.phone?.message}>
        <Controller
          control={form.control}
          name="phone"
          render={({ field: phone }) => (
            <Input
              aria-label="Telefon No"
              type="tel"
              inputMode="tel"
              readOnly={locked}
              value={phone.value}
              onChange={(event) => phone.onChange(digitsOf(event.target.value).slice(0, 11))}
              onBlur={phone.onBlur}
            />
          )}
        />
      </Field>
      {field('email', 'Mail Adresi')}
      <Field label="Adres" required error={errors.address?.message} className="md:col-span-2">
        <Textarea rows={3} readOnly={locked} {...form.register('address')} />
      </Field>
      <Field label="Açıklama" className="md:col-span-2">
        <Textarea rows={3} readOnly={locked} {...form.register('description')} />
      </Field>
    </div>
  );
}

/** The institution's current accounts with their balances. */
export default function CurrentAccountsPage() {
  const { companyId } = useCompanyScope();
  const navigate = useNavigate();
  const list = useListParams({
    defaults: { page: 1, limit: 10, sortBy: '', search: '', accountType: '' },
    autoKeys: ['page', 'limit', 'sortBy', 'accountType'],
    debounceKeys: ['search'],
    debounceMs: 400,
  });
  const query = useQuery(accountsQuery(companyId, list.applied));
  // Warm the pickers of the create sheet.
  useStudentLookup({ byUniqueId: true, limit: 1000 });
  useQuery(employeesLookupQuery(companyId));
  const create = useCurrentAccountChange<AccountValues>('/current-accounts/create', accountCreateBody);
  const update = useCurrentAccountChange<{
    values: AccountValues;
    row: CurrentAccount;
    changed: ReadonlySet<string>;
  }>('/current-accounts/update', ({ values, row, changed }) => accountUpdateBody(values, row, changed));
  const remove = useCurrentAccountChange<CurrentAccount>('/current-accounts/delete', (row) => ({
    id: row.id,
  }));

  return (
    <>
      <div className="px-4 pt-4">
        <SearchField
          label="Cari Hesap Ara"
          placeholder="Cari Hesap Ara"
          value={String(list.draft.search)}
          onChange={(value) => {
            list.set('search', value);
          }}
          onSubmit={() => list.apply()}
        />
      </div>
      <ListPage<CurrentAccount, AccountValues>
        title="Cari Hesaplar"
        noun="cari hesap"
        columns={columns}
        list={list}
        query={query}
        table={{ sortSelect: true }}
        filters={
          <FilterItem label="Hesap Türü:" htmlFor="account-type">
            <select
              id="account-type"
              className={cn(fieldControlClasses, 'h-9')}
              value={String(list.draft.accountType)}
              onChange={(event) => {
                list.set('accountType', event.target.value);
              }}
            >
              <option value="">Hesap türü seçin</option>
              <option value="1">Bireysel</option>
              <option value="2">Kurumsal</option>
            </select>
          </FilterItem>
        }
        rowActions={[
          {
            key: 'detail',
            label: 'Detay',
            permission: 'ROLE_CURRENT_ACCOUNTS',
            onSelect: (row) => navigate(`/finance/current-accounts/lists/detail/${row.id}`),
          },
        ]}
        form={{
          schema: accountSchema,
          empty: emptyAccount(),
          fromRow: accountValuesOf,
          size: 'sheet',
          title: { create: 'Cari Hesap Kaydı Oluştur', edit: 'Cari Hesap Kaydı Güncelle' },
          success: { create: 'Cari hesap başarıyla oluşturuldu.', edit: 'Cari hesap başarıyla güncellendi.' },
          fields: (form, row) => <AccountFields form={form} creating={row === undefined} />,
        }}
        create={{
          label: 'Cari Hesap Ekle',
          submitLabel: 'Oluştur',
          permission: 'ROLE_CURRENT_ACCOUNTS_CREATE',
          run: (values) => create.mutateAsync(values),
        }}
        edit={{
          submitLabel: 'Güncelle',
          permission: { allOf: ['ROLE_CURRENT_ACCOUNTS_EDIT', 'ROLE_CURRENT_ACCOUNTS'] },
          hidden: (row) => linkOf(row.unique_id) !== null,
          run: (values, row, { changed }) =>
            update.mutateAsync({ values, row, changed: changed as ReadonlySet<string> }),
        }}
        remove={{
          permission: 'ROLE_CURRENT_ACCOUNTS_DELETE',
          title: 'Cari hesap kaydını Sil',
          message: (row) => (
            <>
              <strong>{displayName(row)}</strong> adlı cari hesap kaydını silmek istediğinize emin misiniz?
            </>
          ),
          success: 'Cari hesap kaydı başarıyla silindi.',
          run: (row) => remove.mutateAsync(row),
        }}
      />
    </>
  );
}
