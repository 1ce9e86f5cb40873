import { useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { Controller, type UseFormReturn } from 'react-hook-form';
import { useNavigate, useParams } from 'react-router';
import { z } from 'zod';
import { FormDialog, useConfirm } from '@shell/dialogs';
import { formatMoney, today } from '@shell/format';
import { PageHeader } from '@shell/frame';
import { useListParams } from '@shell/lists';
import { IfAllowed } from '@shell/permissions';
import { useCompanyScope } from '@shell/session';
import { column, DataTable, EMPTY_MESSAGE, LoadError, phoneDisplay } from '@shell/table';
import {
  Badge,
  Button,
  Card,
  CardContent,
  cn,
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuGroup,
  DropdownMenuItem,
  DropdownMenuLabel,
  DropdownMenuSeparator,
  DropdownMenuTrigger,
  Field,
  MoneyInput,
  Textarea,
  FormDateField,
} from '@shell/ui';
import { fieldControlClasses } from '@shell/ui/input';
import { AccountSelect, banksQuery, cashesQuery } from '@modules/finance-accounts';
import {
  MATURITY_METHOD_ID,
  paymentMethodsQuery,
  type PaymentMethod,
} from '@modules/finance/api/payment-calls';
import {
  accountQuery,
  accountSummary,
  displayName,
  kbLabel,
  linkBadge,
  MOVEMENT_KINDS,
  movementCreateBody,
  movementName,
  movementsQuery,
  movementUpdateBody,
  movementValuesOf,
  useCurrentAccountChange,
  verbPhrase,
  type CurrentAccount,
  type Movement,
  type MovementKind,
  type MovementValues,
} from '../api/current-accounts';

const emptyMovement = (description = ''): MovementValues => ({
  price: null,
  transaction_date: today(),
  method_id: '',
  bank_id: '',
  cash_id: '',
  expiration_date: '',
  description,
});

function movementSchema(methods: readonly PaymentMethod[]) {
  return z
    .object({
      price: z.number().nullable(),
      transaction_date: z.string(),
      method_id: z.string(),
      bank_id: z.string(),
      cash_id: z.string(),
      expiration_date: z.string(),
      description: z.string(),
    })
    .superRefine((values, context) => {
      const issue = (path: keyof MovementValues, message: string) =>
        context.addIssue({ code: 'custom', path: [path], message });
      if (values.price === null || !(values.price > 0))
        issue('price', 'İşlem tutarını belirtmeniz gerekmektedir.');
      if (values.transaction_date === '')
        issue('transaction_date', 'İşlem tarihini belirtmeniz gerekmektedir.');
      else if (values.transaction_date > today())
        issue('transaction_date', 'Bugünkü tarihten sonra bir tarih seçilemez.');
      const method = methods.find((m) => String(m.id) === values.method_id);
      if (!method) issue('method_id', 'Ödeme yöntemi belirtin.');
      if (method?.is_cash && !values.cash_id) issue('cash_id', 'Lütfen kasa seçiniz.');
      if (method?.is_bank && !values.bank_id) issue('bank_id', 'Lütfen banka seçiniz.');
    }) as unknown as z.ZodType<MovementValues>;
}

function MovementFields({
  form,
  methods,
  locked,
}: {
  form: UseFormReturn<MovementValues>;
  methods: readonly PaymentMethod[];
  locked: boolean;
}) {
  const errors = form.formState.errors;
  const method = methods.find((m) => String(m.id) === form.watch('method_id'));
  return (
    <fieldset disabled={locked} className="grid gap-3 md:grid-cols-2">
      <Field label="Tutar:" required error={errors.price?.message} className="md:col-span-2">
        <Controller
          control={form.control}
          name="price"
          render={({ field }) => (
            <MoneyInput aria-label="Tutar" value={field.value} onChange={field.onChange} />
          )}
        />
      </Field>
      <Field label="İşlem Tarihi:" required error={errors.transaction_date?.message}>
        <FormDateField control={form.control} name="transaction_date" max={today()} />
      </Field>
      <Field label="Ödeme Yöntemi:" required error={errors.method_id?.message}>
        <select
          className={cn(fieldControlClasses, 'h-9')}
          {...form.register('method_id', {
            onChange: () => {
              form.setValue('bank_id', '', { shouldDirty: true });
              form.setValue('cash_id', '', { shouldDirty: true });
              form.setValue('expiration_date', '', { shouldDirty: true });
            },
          })}
        >
          <option value="">Ödeme yöntemi seçin</option>
          {methods.map((m) => (
            <option key={m.id} value={String(m.id)}>
              {m.name}
            </option>
          ))}
        </select>
      </Field>
      {method?.is_bank ? (
        <Field label="Banka:" required error={errors.bank_id?.message}>
          <Controller
            control={form.control}
            name="bank_id"
            render={({ field }) => (
              <AccountSelect
                aria-label="Banka"
                type="bank"
                value={field.value}
                onValueChange={field.onChange}
                placeholder="Banka seçin"
                emptyText="Banka bulunamadı"
              />
            )}
          />
        </Field>
      ) : null}
      {method?.is_cash ? (
        <Field label="Kasa:" required error={errors.cash_id?.message}>
          <Controller
            control={form.control}
            name="cash_id"
            render={({ field }) => (
              <AccountSelect
                aria-label="Kasa"
                type="cash"
                value={field.value}
                onValueChange={field.onChange}
                placeholder="Kasa seçin"
                emptyText="Kasa bulunamadı"
              />
            )}
          />
        </Field>
      ) : null}
      {method?.id === MATURITY_METHOD_ID ? (
        <Field label="Vade Tarihi:">
          <FormDateField control={form.control} name="expiration_date" />
        </Field>
      ) : null}
      <Field label="Açıklama" className="md:col-span-2">
        <Textarea rows={3} {...form.register('description')} />
      </Field>
    </fieldset>
  );
}

function SummaryBox({
  label,
  value,
  arrow,
  tone,
}: {
  label: string;
  value: number;
  arrow: 'up' | 'down' | null;
  tone: 'success' | 'danger' | 'primary';
}) {
  const color =
    tone === 'success' ? 'text-app-success' : tone === 'danger' ? 'text-app-danger' : 'text-app-primary';
  return (
    <div className="rounded-md border border-app-border p-3" role="group" aria-label={label}>
      <div className={cn('text-xs font-medium', color)}>{label}</div>
      <div className="font-semibold tabular-nums" data-arrow={arrow ?? 'none'}>
        {arrow ? <span aria-hidden="true">{arrow === 'up' ? '↑ ' : '↓ '}</span> : null}
        {formatMoney(value)}
      </div>
    </div>
  );
}

function InfoRows({ account }: { account: CurrentAccount }) {
  const rows: [string, string][] = [
    ...(account.is_company
      ? ([
          ['Vergi Dairesi', account.tax_office ?? ''],
          ['Vergi No', String(account.tax_number ?? '')],
        ] as [string, string][])
      : ([['TC Kimlik No', String(account.identity ?? '')]] as [string, string][])),
    ['Telefon No', phoneDisplay(String(account.phone ?? ''))],
    ['Mail Adresi', account.email ?? ''],
    ['Adres', account.address ?? ''],
    ...(account.description ? ([['Açıklama', account.description]] as [string, string][]) : []),
  ];
  return (
    <dl className="space-y-1 text-sm">
      {rows.map(([label, value]) => (
        <div key={label} className="flex justify-between gap-3">
          <dt className="text-app-muted">{label}</dt>
          <dd className="text-right break-words">{value}</dd>
        </div>
      ))}
    </dl>
  );
}

type Sheet = { kind: MovementKind } | { row: Movement } | null;

/** A current account: its summary, its details and its movements, with the payment and collection sheets. */
export default function CurrentAccountDetailPage() {
  const { id = '' } = useParams();
  return <AccountDetail key={id} id={id} />;
}

function AccountDetail({ id }: { id: string }) {
  const { companyId } = useCompanyScope();
  const navigate = useNavigate();
  const confirm = useConfirm();
  const paging = useListParams({ defaults: { page: 1, limit: 5 }, apply: 'auto', urlSync: false });
  const detail = useQuery(accountQuery(id, companyId));
  const movements = useQuery(movementsQuery(id, companyId, paging.page, paging.limit));
  const methods = useQuery(paymentMethodsQuery(companyId)).data ?? [];
  useQuery(banksQuery(companyId));
  useQuery(cashesQuery(companyId));
  const [sheet, setSheet] = useState<Sheet>(null);
  const [unlocked, setUnlocked] = useState(false);

  const removeAccount = useCurrentAccountChange<CurrentAccount>('/current-accounts/delete', (row) => ({
    id: row.id,
  }));
  const createMovement = useCurrentAccountChange<{
    kind: MovementKind;
    values: MovementValues;
    account: CurrentAccount;
  }>(
    '/current-accounts/activities/create',
    ({ kind, values, account }) => movementCreateBody(kind, values, account),
    true,
  );
  const payeeMovement = useCurrentAccountChange<{
    kind: MovementKind;
    values: MovementValues;
    account: CurrentAccount;
  }>(
    '/current-accounts/activities/payee-debit',
    ({ kind, values, account }) => movementCreateBody(kind, values, account),
    true,
  );
  const updateMovement = useCurrentAccountChange<object>(
    '/current-accounts/activities/update',
    (body) => body,
    true,
  );
  const removeMovement = useCurrentAccountChange<Movement>(
    '/current-accounts/activities/delete',
    (row) => ({ id: row.id }),
    true,
  );

  const account = detail.data ?? null;
  if (!detail.isLoading && !account) {
    return (
      <>
        <PageHeader title="Cari Hesap Detayı" back="/finance/current-accounts" />
        {detail.isError ? (
          <LoadError onRetry={() => void detail.refetch()} />
        ) : (
          <p className="p-6 text-app-muted">{EMPTY_MESSAGE}</p>
        )}
      </>
    );
  }

  const name = account ? displayName(account) : '';
  const badge = linkBadge(account?.unique_id);
  const summary = accountSummary(movements.data?.gelir, movements.data?.gider);

  const confirmAccountDelete = () => {
    if (!account) return;
    void confirm({
      title: 'Cari hesap kaydını Sil',
      message: (
        <>
          <strong>{name}</strong> adlı cari hesap kaydını silmek istediğinize emin misiniz?
        </>
      ),
      confirmLabel: 'Sil',
      tone: 'destructive',
      successMessage: 'Cari hesap kaydı başarıyla silindi.',
      onConfirm: async () => {
        await removeAccount.mutateAsync(account);
        navigate('/finance/current-accounts');
      },
    });
  };

  const columns = [
    column.custom<Movement>('kb', 'K/B', { width: 90, render: kbLabel }),
    column.custom<Movement>('type', 'Durum', {
      width: 100,
      render: (row) => <Badge tone={row.type === 'Gelir' ? 'success' : 'danger'}>{row.type}</Badge>,
    }),
    column.text<Movement>('method_name', 'Yöntem'),
    column.text<Movement>('description', 'Açıklama'),
    column.date<Movement>('transaction_date', 'İşlem Tarihi', { format: 'dateLong' }),
    column.money<Movement>('price', 'Ücret'),
  ];

  const closeSheet = () => {
    setSheet(null);
    setUnlocked(false);
  };
  const editing = sheet !== null && 'row' in sheet ? sheet.row : null;
  const kind = sheet !== null && 'kind' in sheet ? sheet.kind : null;

  return (
    <>
      <PageHeader
        title={name || 'Cari Hesap Detayı'}
        trail={[{ title: 'Detay' }]}
        back="/finance/current-accounts"
        loading={detail.isLoading}
        actions={
          account ? (
            <DropdownMenu>
              <DropdownMenuTrigger asChild>
                <Button variant="outline">İşlemler</Button>
              </DropdownMenuTrigger>
              <DropdownMenuContent align="end">
                <DropdownMenuLabel>Ödemeler</DropdownMenuLabel>
                <DropdownMenuGroup>
                  {(Object.keys(MOVEMENT_KINDS) as MovementKind[]).map((key) => (
                    <DropdownMenuItem key={key} onSelect={() => setSheet({ kind: key })}>
                      {MOVEMENT_KINDS[key].menu}
                    </DropdownMenuItem>
                  ))}
                </DropdownMenuGroup>
                <IfAllowed permission="ROLE_CURRENT_ACCOUNTS_DELETE">
                  <DropdownMenuSeparator />
                  <DropdownMenuItem destructive onSelect={confirmAccountDelete}>
                    Cariyi Sil
                  </DropdownMenuItem>
                </IfAllowed>
              </DropdownMenuContent>
            </DropdownMenu>
          ) : null
        }
      />
      <div className="grid gap-4 p-4 lg:grid-cols-[320px_1fr]">
        <Card>
          <CardContent className="space-y-3 p-4">
            <div className="flex items-center gap-3">
              <span aria-hidden="true" className="text-2xl">
                {account?.is_company ? '🏢' : '👤'}
              </span>
              <div>
                <div className="font-semibold">{name}</div>
                {badge ? <Badge tone="primary">{badge}</Badge> : null}
              </div>
            </div>
            <div className="font-semibold">Cari Hesap Özeti</div>
            <div className="grid grid-cols-1 gap-2">
              <SummaryBox label="Alacak" value={summary.alacak} arrow="up" tone="success" />
              <SummaryBox label="Borç" value={summary.borc} arrow="down" tone="danger" />
              <SummaryBox label="Bakiye" value={summary.bakiye} arrow={summary.arrow} tone={summary.tone} />
            </div>
            <div className="font-semibold">Cari Hesap Bilgileri</div>
            {account ? <InfoRows account={account} /> : null}
          </CardContent>
        </Card>
        <DataTable<Movement>
          columns={columns}
          data={movements.data?.page}
          list={paging}
          isLoading={movements.isLoading}
          isFetching={movements.isFetching}
          error={movements.error}
          onRetry={() => void movements.refetch()}
          noun="hesap hareketi"
          title="Cari Hesap Hareketleri"
          label="Cari Hesap Hareketleri"
          empty={{ message: 'Herhangi bir hareket bulunamadı.' }}
          rowActions={[{ key: 'open', label: 'İşlemler', onSelect: (row) => setSheet({ row }) }]}
        />
      </div>
      {account && kind ? (
        <FormDialog<MovementValues>
          open
          onOpenChange={(open) => (open ? null : closeSheet())}
          size="sheet"
          title={MOVEMENT_KINDS[kind].title}
          submitLabel="Oluştur"
          schema={movementSchema(methods)}
          defaultValues={emptyMovement(MOVEMENT_KINDS[kind].description)}
          successMessage={MOVEMENT_KINDS[kind].success}
          onSubmit={(values) =>
            (MOVEMENT_KINDS[kind].path.endsWith('payee-debit') ? payeeMovement : createMovement).mutateAsync({
              kind,
              values,
              account,
            })
          }
        >
          {(form) => <MovementFields form={form} methods={methods} locked={false} />}
        </FormDialog>
      ) : null}
      {editing ? (
        <FormDialog<MovementValues, unknown>
          open
          onOpenChange={(open) => (open ? null : closeSheet())}
          size="sheet"
          title={`${movementName(editing.type)} İşlemleri`}
          description={
            <span className="flex flex-wrap items-center gap-2">
              {unlocked ? null : <span>Düzenleme kapalı</span>}
              {unlocked ? null : (
                <Button type="button" size="sm" variant="outline" onClick={() => setUnlocked(true)}>
                  Düzenlemeyi Aç
                </Button>
              )}
              <Button
                type="button"
                size="sm"
                variant="danger"
                onClick={() =>
                  void confirm({
                    title: 'Cari hesap hareket kaydını Sil',
                    message: (
                      <>
                        <strong>{formatMoney(editing.price)}</strong> tutarındaki{' '}
                        <strong>{editing.type}</strong> hareketini silmek istediğinize emin misiniz?
                      </>
                    ),
                    confirmLabel: 'Sil',
                    tone: 'destructive',
                    successMessage: 'Cari hesap hareket kaydı başarıyla silindi.',
                    onConfirm: async () => {
                      await removeMovement.mutateAsync(editing);
                      closeSheet();
                    },
                  })
                }
              >
                Sil
              </Button>
            </span>
          }
          submitLabel="Düzenle"
          schema={movementSchema(methods)}
          defaultValues={movementValuesOf(editing)}
          successMessage={(result) =>
            result === null
              ? null
              : `Cari hesap için ${verbPhrase(editing.type)} işlemi başarıyla güncellendi.`
          }
          onSubmit={async (values, { changed }) => {
            const body = movementUpdateBody(values, editing, changed);
            if (body === null) return null;
            return updateMovement.mutateAsync(body);
          }}
        >
          {(form) => <MovementFields form={form} methods={methods} locked={!unlocked} />}
        </FormDialog>
      ) : null}
    </>
  );
}
