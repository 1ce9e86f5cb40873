import { useQuery } from '@tanstack/react-query';
import { Controller } from 'react-hook-form';
import { useNavigate } from 'react-router';
import { z } from 'zod';
import { isTurkishIban, IbanInput, normalizeIban } from '@shell/inputs';
import { ListPage } from '@shell/list-page';
import { useCompanyScope } from '@shell/session';
import { column } from '@shell/table';
import { cn, Field, Input } from '@shell/ui';
import { fieldControlClasses } from '@shell/ui/input';
import { useAccountChange } from '../api/account-mutations';
import { bankDirectoryQuery, banksQuery, type BankRow } from '../api/accounts';
import { BalanceBadge } from '../components/balance-badge';
import { BankLogo } from '../components/bank-logo';

export const bankSchema = z
  .object({
    bank_id: z.string().min(1, 'Banka seçin.'),
    account_name: z.string().trim().min(1, 'Hesap adı belirtin.'),
    account_no: z
      .string()
      .trim()
      .regex(/^\d+$/, 'Hesap numarası belirtin.')
      .min(3, 'Hesap numarası en az 3 karakter olarak belirtin.'),
    bank_branch: z
      .string()
      .trim()
      .min(1, 'Hesap banka şubesini belirtin.')
      .min(3, 'Hesap banka şubesini en az 3 karakter belirtin.'),
    iban: z.string().refine((value) => isTurkishIban(value), 'Lütfen geçerli bir iban belirtin.'),
    is_pos: z.boolean(),
    blockage_day: z.string(),
  })
  .superRefine((values, context) => {
    if (!values.is_pos) return;
    const days = Number(values.blockage_day);
    if (!/^\d+$/.test(values.blockage_day) || days < 1 || days > 365)
      context.addIssue({ code: 'custom', path: ['blockage_day'], message: 'Geçersiz gün sayısı girdiniz.' });
  });
export type BankValues = z.infer<typeof bankSchema>;

export const emptyBank: BankValues = {
  bank_id: '',
  account_name: '',
  account_no: '',
  bank_branch: '',
  iban: 'TR',
  is_pos: false,
  blockage_day: '',
};

/** An edited account opens with its IBAN without spaces, the number as text and the switch on when it has days. */
export function bankFormValues(row: BankRow): BankValues {
  const days = row.blockage_day;
  return {
    bank_id: row.bank_id ? String(row.bank_id) : '',
    account_name: row.account_name ?? '',
    account_no: String(row.account_no ?? ''),
    bank_branch: row.bank_branch ?? '',
    iban: normalizeIban(row.iban ?? ''),
    is_pos: days !== null && days !== undefined,
    blockage_day: days === null || days === undefined ? '' : String(days),
  };
}

/** The create body, or the update body over the account as loaded (number and IBAN only when edited). */
export function bankBody(values: BankValues, row?: BankRow, changed?: ReadonlySet<string>) {
  const blockage = values.is_pos ? Number(values.blockage_day) : null;
  const common = {
    bank_id: Number(values.bank_id),
    account_name: values.account_name,
    bank_branch: values.bank_branch,
    is_pos: values.is_pos,
    blockage_day: blockage,
  };
  if (!row) return { ...common, account_no: values.account_no, iban: normalizeIban(values.iban) };
  return {
    ...row,
    ...common,
    account_no: changed?.has('account_no') ? values.account_no : row.account_no,
    iban: changed?.has('iban') ? normalizeIban(values.iban) : normalizeIban(row.iban ?? ''),
  };
}

const columns = [
  column.custom<BankRow>('logo', 'Logo', { width: 130, render: (row) => <BankLogo bank={row.bank_info} /> }),
  column.text<BankRow>('account_name', 'Hesap Adı'),
  column.text<BankRow>('account_no', 'Hesap Numarası'),
  // An IBAN is read as one line.
  column.text<BankRow>('iban', 'IBAN', { width: 260, minWidth: 250 }),
  column.custom<BankRow>('bakiye', 'Bakiye', {
    align: 'end',
    width: 150,
    render: (row) => <BalanceBadge value={row.bakiye} />,
  }),
  column.text<BankRow>('bank_branch', 'Şube', { optional: 'hidden' }),
];

/** The fields of the bank account form, shared by the list and the detail page. */
export function BankFields({ form }: { form: import('react-hook-form').UseFormReturn<BankValues> }) {
  const directory = useQuery(bankDirectoryQuery());
  const errors = form.formState.errors;
  const pos = form.watch('is_pos');
  const banks = directory.data ?? [];
  return (
    <>
      <Field label="Banka" required error={errors.bank_id?.message}>
        <select className={cn(fieldControlClasses, 'h-9')} {...form.register('bank_id')}>
          <option value="" disabled>
            {banks.length === 0 && !directory.isLoading ? 'Banka bulunamadı' : 'Banka seçin'}
          </option>
          {banks.map((bank) => (
            <option key={bank.id} value={String(bank.id)}>
              {bank.name}
            </option>
          ))}
        </select>
      </Field>
      <Field label="Hesap Adı" required error={errors.account_name?.message}>
        <Input {...form.register('account_name')} />
      </Field>
      <Field label="Hesap Numarası" required error={errors.account_no?.message}>
        <Input inputMode="numeric" {...form.register('account_no')} />
      </Field>
      <Field label="Şube" required error={errors.bank_branch?.message}>
        <Input {...form.register('bank_branch')} />
      </Field>
      <Field label="IBAN" required error={errors.iban?.message}>
        <Controller
          control={form.control}
          name="iban"
          render={({ field }) => (
            <IbanInput
              aria-label="IBAN"
              placeholder="İban"
              value={field.value}
              onValueChange={field.onChange}
            />
          )}
        />
      </Field>
      <label className="flex items-center gap-2 text-sm">
        <input type="checkbox" role="switch" {...form.register('is_pos')} />
        Tanımlı cihazı var mı?
      </label>
      {pos ? (
        <Field label="Blokaj Gün Sayısı" error={errors.blockage_day?.message}>
          <Input inputMode="numeric" {...form.register('blockage_day')} />
        </Field>
      ) : null}
    </>
  );
}

/** The institution's bank accounts. */
export default function BanksPage() {
  const { companyId } = useCompanyScope();
  const navigate = useNavigate();
  const query = useQuery(banksQuery(companyId));
  const create = useAccountChange<BankValues>('/banks/create', (values, company) => ({
    ...bankBody(values),
    company_id: company,
  }));
  const update = useAccountChange<{ values: BankValues; row: BankRow; changed: ReadonlySet<string> }>(
    '/banks/update',
    ({ values, row, changed }, company) => ({ ...bankBody(values, row, changed), company_id: company }),
  );
  const remove = useAccountChange<BankRow>('/banks/delete', (row, company) => ({
    id: row.id,
    company_id: company,
  }));

  return (
    <ListPage<BankRow, BankValues>
      title="Bankalar"
      noun="banka"
      columns={columns}
      query={query}
      table={{ columnsKey: 'banks', layout: { foldColumns: true } }}
      rowActions={[
        {
          key: 'detail',
          label: 'Banka Detayları',
          onSelect: (row) => navigate(`/finance/banks/details/${row.id}`),
        },
      ]}
      form={{
        schema: bankSchema,
        empty: emptyBank,
        fromRow: bankFormValues,
        title: { create: 'Banka Oluştur', edit: 'Banka Bilgilerini Düzenle' },
        success: { create: 'Banka başarıyla oluşturuldu.', edit: 'Banka başarıyla güncellendi.' },
        fields: (form) => <BankFields form={form} />,
      }}
      create={{
        label: 'Banka Oluştur',
        submitLabel: 'Oluştur',
        permission: 'ROLE_FINANCE_BANK_CREATE',
        run: (values) => create.mutateAsync(values),
      }}
      edit={{
        permission: 'ROLE_FINANCE_BANK_EDIT',
        run: (values, row, { changed }) =>
          update.mutateAsync({ values, row, changed: changed as ReadonlySet<string> }),
      }}
      remove={{
        permission: 'ROLE_FINANCE_BANK_DELETE',
        title: 'Banka Sil',
        message: (row) => (
          <>
            <strong>{row.account_name}</strong> hesabını silmek istediğinize emin misiniz?
          </>
        ),
        success: 'Banka başarıyla silindi.',
        run: (row) => remove.mutateAsync(row),
      }}
    />
  );
}
