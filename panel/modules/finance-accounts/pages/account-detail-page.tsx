import { useQueries, useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { Link, useParams } from 'react-router';
import { formatDateAs, formatMoney } from '@shell/format';
import { PageHeader } from '@shell/frame';
import { useListParams } from '@shell/lists';
import { IfAllowed } from '@shell/permissions';
import { useCompanyScope } from '@shell/session';
import { column, DataTable, EMPTY_MESSAGE, LoadError } from '@shell/table';
import {
  Badge,
  Button,
  buttonClasses,
  Card,
  CardContent,
  Sheet,
  SheetClose,
  SheetContent,
  Tabs,
  TabsContent,
  TabsList,
  TabsTrigger,
} from '@shell/ui';
import { FormDialog } from '@shell/dialogs';
import { useAccountChange } from '../api/account-mutations';
import {
  accountDetailQuery,
  LEDGER_KINDS,
  ledgerQuery,
  type AccountType,
  type BankRow,
  type Ledger,
  type LedgerKind,
  type LedgerRow,
} from '../api/accounts';
import { ledgerAccountKey, ledgerDetailRows, ledgerDirection } from '../api/ledger-rows';
import { toKurus } from '../api/money';
import { balanceTone } from '../components/balance-badge';
import { BankLogo } from '../components/bank-logo';
import { bankBody, BankFields, bankFormValues, bankSchema, type BankValues } from './banks-page';

interface LedgerSpec {
  tab: string;
  title: string;
  sheet: string;
  shortcut: { label: string; to: string };
  card: { title: string; description: string };
}

const LEDGERS: Record<LedgerKind, LedgerSpec> = {
  payments: {
    tab: 'Ödemeler',
    title: 'Ödeme Kayıtları',
    sheet: 'Ödeme Hareketi Detayları',
    shortcut: { label: 'Ödeme Ekle', to: '/finance/operations/create' },
    card: { title: 'Ödemeler', description: 'Öğrenci kayıt ücreti ödemeleridir.' },
  },
  'income-expenses': {
    tab: 'Gelir/Giderler',
    title: 'Gelir Gider Kayıtları',
    sheet: 'Gelir / Gider Detayları',
    shortcut: { label: 'Gelir Gider Ekle', to: '/finance/income/list' },
    card: { title: 'Gelir / Giderler', description: 'Kurum içi gelir / gider kayıtlarıdır.' },
  },
  'current-account-activities': {
    tab: 'Cari Hesap Hareketleri',
    title: 'Cari Hesap Kayıtları',
    sheet: 'Cari Hesap Hareketi Detayları',
    shortcut: { label: 'Cari Hesaplar', to: '/finance/current-accounts' },
    card: { title: 'Cari Hesap Hareketleri', description: 'Cari hesap hareketleridir.' },
  },
  transfers: {
    tab: 'Virmanlar',
    title: 'Virman Kayıtları',
    sheet: 'Virman İşlemi Detayları',
    shortcut: { label: 'Virman İşlemleri', to: '/finance/transfer' },
    card: { title: 'Virmanlar', description: 'Kurum içi virman hareketleridir.' },
  },
};

function Amount({ value, arrow }: { value: unknown; arrow: 'up' | 'down' }) {
  return (
    <span className="tabular-nums">
      <span aria-hidden="true">{arrow === 'up' ? '↑ ' : '↓ '}</span>
      {formatMoney(toKurus(value) / 100)}
    </span>
  );
}

function SummaryBox({ label, value, arrow }: { label: string; value: unknown; arrow: 'up' | 'down' }) {
  return (
    <div className="rounded-md border border-app-border p-3" role="group" aria-label={label}>
      <div className="text-xs text-app-muted">{label}</div>
      <div className="font-semibold">
        <Amount value={value ?? 0} arrow={arrow} />
      </div>
    </div>
  );
}

/** One overview card: the ledger's income, expense and balance (the payments card never has an expense). */
function OverviewCard({ kind, ledger }: { kind: LedgerKind; ledger: Ledger | undefined }) {
  const spec = LEDGERS[kind].card;
  const income = ledger?.totalIncome ?? 0;
  const expense = kind === 'payments' ? 0 : (ledger?.totalExpense ?? 0);
  const balance = kind === 'payments' ? income : (ledger?.totalBalance ?? 0);
  return (
    <Card role="region" aria-label={spec.title}>
      <CardContent className="space-y-2 p-4">
        <div className="font-semibold">{spec.title}</div>
        <div className="text-xs text-app-muted">{spec.description}</div>
        <div className="flex justify-between text-sm">
          <span>Gelir</span>
          <span className="tabular-nums">{formatMoney(income)}</span>
        </div>
        <div className="flex justify-between text-sm">
          <span>Gider</span>
          <span className="tabular-nums">{formatMoney(expense)}</span>
        </div>
        <Badge tone={balanceTone(balance)}>Bakiye : {formatMoney(balance)}</Badge>
      </CardContent>
    </Card>
  );
}

function LedgerTable({
  type,
  kind,
  id,
  ledger,
  list,
  loading,
  error,
  onRetry,
}: {
  type: AccountType;
  kind: LedgerKind;
  id: string;
  ledger: Ledger | undefined;
  list: ReturnType<typeof useListParams<{ page: number; limit: number }>>;
  loading: boolean;
  error: unknown;
  onRetry: () => void;
}) {
  const [shown, setShown] = useState<LedgerRow | null>(null);
  const spec = LEDGERS[kind];
  const columns = [
    column.custom<LedgerRow>('account', type === 'bank' ? 'Banka ID' : 'Kasa ID', {
      render: (row) => ledgerAccountKey(kind, row),
    }),
    column.custom<LedgerRow>('direction', 'Durum', {
      width: 110,
      render: (row) => {
        const direction = ledgerDirection(kind, row);
        return <Badge tone={direction === 'Gelir' ? 'success' : 'danger'}>{direction}</Badge>;
      },
    }),
    ...(kind === 'payments'
      ? [
          column.custom<LedgerRow>('method', 'Ödeme Yöntemi', {
            render: (row) => String((row.payment_method as { name?: string } | undefined)?.name ?? ''),
          }),
        ]
      : []),
    column.date<LedgerRow>(
      'created_at',
      kind === 'payments' ? 'Ödeme Oluşturma Tarihi' : 'Oluşturma Tarihi',
      {
        format: 'dateLong',
      },
    ),
    column.money<LedgerRow>('price', 'Ücret'),
  ];
  return (
    <>
      <DataTable<LedgerRow>
        columns={columns}
        data={ledger?.page}
        list={list}
        isLoading={loading}
        error={error}
        onRetry={onRetry}
        noun="kayıt"
        title={spec.title}
        label={spec.title}
        pageSizes={false}
        rowId={(row, index) => (row.id === undefined ? `satir-${index}` : `${kind}-${String(row.id)}`)}
        toolbar={
          <Link className={buttonClasses('outline', 'sm')} to={spec.shortcut.to}>
            {spec.shortcut.label}
          </Link>
        }
        rowActions={[{ key: 'detail', label: 'Detay', onSelect: (row) => setShown(row) }]}
      />
      <Sheet open={shown !== null} onOpenChange={(open) => (open ? null : setShown(null))}>
        {shown ? (
          <SheetContent title={spec.sheet}>
            <dl className="space-y-2 text-sm" data-ledger={id}>
              {[
                ...ledgerDetailRows(kind, shown).slice(0, 1),
                ...(kind === 'transfers' ? [] : [{ label: 'Tipi', value: ledgerDirection(kind, shown) }]),
                {
                  label: 'İşlem Tarihi',
                  value: formatDateAs(
                    String(kind === 'current-account-activities' ? shown.transaction_date : shown.created_at),
                    'date',
                  ),
                },
                { label: 'İşlem Tutarı', value: formatMoney(shown.price) },
                ...ledgerDetailRows(kind, shown).slice(1),
              ].map((item) => (
                <div key={item.label} className="flex justify-between gap-4">
                  <dt className="text-app-muted">{item.label}</dt>
                  <dd className="text-right">{item.value}</dd>
                </div>
              ))}
            </dl>
            <SheetClose asChild>
              <Button variant="outline" className="mt-4">
                Kapat
              </Button>
            </SheetClose>
          </SheetContent>
        ) : null}
      </Sheet>
    </>
  );
}

function useLedgerPage() {
  return useListParams({ defaults: { page: 1, limit: 5 }, apply: 'auto', urlSync: false });
}

/** A register's or bank account's detail: its summary and the four ledgers, all from the same journal. */
export function AccountDetailPage({ type }: { type: AccountType }) {
  const { id = '' } = useParams();
  const { companyId } = useCompanyScope();
  const detail = useQuery(accountDetailQuery(type, id, companyId));
  const pages = {
    payments: useLedgerPage(),
    'income-expenses': useLedgerPage(),
    'current-account-activities': useLedgerPage(),
    transfers: useLedgerPage(),
  } satisfies Record<LedgerKind, ReturnType<typeof useLedgerPage>>;
  const ledgers = useQueries({
    queries: LEDGER_KINDS.map((kind) => ledgerQuery(type, kind, id, companyId, pages[kind].page)),
  });
  const [editing, setEditing] = useState(false);
  const update = useAccountChange<{ values: BankValues; row: BankRow; changed: ReadonlySet<string> }>(
    '/banks/update',
    ({ values, row, changed }, company) => ({ ...bankBody(values, row, changed), company_id: company }),
  );

  const account = detail.data?.account ?? null;
  const balance = detail.data?.balance ?? {};
  const bank = type === 'bank' ? (account as BankRow | null) : null;
  const name = bank
    ? (bank.bank_info?.name ?? bank.account_name)
    : (account as { name?: string } | null)?.name;
  const back = type === 'bank' ? '/finance/banks' : '/finance/cashes';

  if (!detail.isLoading && !account) {
    return (
      <>
        <PageHeader title={type === 'bank' ? 'Banka Detayı' : 'Kasa Detayı'} back={back} />
        {detail.isError ? (
          <LoadError onRetry={() => void detail.refetch()} />
        ) : (
          <p className="p-6 text-app-muted">{EMPTY_MESSAGE}</p>
        )}
      </>
    );
  }

  return (
    <>
      <PageHeader
        title={name ?? (type === 'bank' ? 'Banka Detayı' : 'Kasa Detayı')}
        trail={[{ title: 'Detay' }]}
        back={back}
        loading={detail.isLoading}
      />
      <div className="grid gap-4 p-4 lg:grid-cols-[320px_1fr]">
        <Card>
          <CardContent className="space-y-3 p-4">
            <div className="flex items-center gap-3">
              {bank ? (
                <BankLogo bank={bank.bank_info} />
              ) : (
                <span aria-hidden="true" className="text-2xl">
                  ₺
                </span>
              )}
              <div>
                <div className="font-semibold">{name}</div>
                <div className="text-xs text-app-muted">{account?.unique_id}</div>
              </div>
            </div>
            <div className="grid grid-cols-1 gap-2">
              <SummaryBox
                label="Bakiye"
                value={balance.bakiye}
                arrow={toKurus(balance.bakiye) > 0 ? 'up' : 'down'}
              />
              <SummaryBox label="Gider" value={balance.gider} arrow="down" />
              <SummaryBox label="Gelir" value={balance.gelir} arrow="up" />
            </div>
            {bank ? (
              <div className="space-y-1 text-sm">
                <div className="flex items-center justify-between">
                  <span className="font-semibold">Detaylar</span>
                  <IfAllowed permission="ROLE_FINANCE_BANK_EDIT">
                    <Button size="sm" variant="outline" onClick={() => setEditing(true)}>
                      Düzenle
                    </Button>
                  </IfAllowed>
                </div>
                {[
                  ['Hesap Adı', bank.account_name],
                  ['Hesap Numarası', String(bank.account_no ?? '')],
                  ['Şube', bank.bank_branch],
                  ['IBAN', bank.iban],
                ].map(([label, value]) => (
                  <div key={label} className="flex justify-between gap-2">
                    <span className="text-app-muted">{label}</span>
                    <span className="text-right">{value}</span>
                  </div>
                ))}
              </div>
            ) : null}
          </CardContent>
        </Card>
        <Tabs defaultValue="overview">
          <TabsList>
            <TabsTrigger value="overview">Genel Bakış</TabsTrigger>
            {LEDGER_KINDS.map((kind) => (
              <TabsTrigger key={kind} value={kind}>
                {LEDGERS[kind].tab}
              </TabsTrigger>
            ))}
          </TabsList>
          <TabsContent value="overview">
            <div className="grid gap-4 md:grid-cols-2">
              {LEDGER_KINDS.map((kind, index) => (
                <OverviewCard key={kind} kind={kind} ledger={ledgers[index]?.data} />
              ))}
            </div>
          </TabsContent>
          {LEDGER_KINDS.map((kind, index) => (
            <TabsContent key={kind} value={kind}>
              <LedgerTable
                type={type}
                kind={kind}
                id={id}
                ledger={ledgers[index]?.data}
                list={pages[kind]}
                loading={ledgers[index]?.isLoading ?? false}
                error={ledgers[index]?.error ?? null}
                onRetry={() => void ledgers[index]?.refetch()}
              />
            </TabsContent>
          ))}
        </Tabs>
      </div>
      {bank && editing ? (
        <FormDialog<BankValues>
          open
          onOpenChange={(open) => setEditing(open)}
          title="Banka Bilgilerini Düzenle"
          submitLabel="Güncelle"
          schema={bankSchema}
          defaultValues={bankFormValues(bank)}
          successMessage="Banka başarıyla güncellendi."
          onSubmit={(values, { changed }) => update.mutateAsync({ values, row: bank, changed })}
        >
          {(form) => <BankFields form={form} />}
        </FormDialog>
      ) : null}
    </>
  );
}

export default function BankDetailPage() {
  return <AccountDetailPage type="bank" />;
}
