import { useQuery } from '@tanstack/react-query';
import { useEffect, useState, type FormEvent } from 'react';
import { useNavigate } from 'react-router';
import { toast } from '@shell/api';
import { useConfirm } from '@shell/dialogs';
import { exportWorkbook, workbookFileName } from '@shell/export';
import { FilterBar, FilterItem, SearchField } from '@shell/filters';
import { formatDateAs, formatMoney } from '@shell/format';
import { PageHeader } from '@shell/frame';
import { useListParams, type ListParams, type ListValues } from '@shell/lists';
import {
  PrintArea,
  PrintField,
  PrintGrid,
  PrintHeader,
  PrintTable,
  usePrintArea,
} from '@shell/platform/print-area';
import { usePermission } from '@shell/permissions';
import { useCompanyScope } from '@shell/session';
import { column, DataTable, phoneDisplay, type TableColumn } from '@shell/table';
import {
  Badge,
  Button,
  Card,
  CardContent,
  CardHeader,
  CardTitle,
  Field,
  Sheet,
  SheetClose,
  SheetContent,
  Spinner,
} from '@shell/ui';
import { fieldControlClasses } from '@shell/ui/input';
import { StudentPicker } from '@modules/applications';
import { delayTone, neverPaid, overdueWorkbook } from '../api/payment-actions';
import {
  allOverdue,
  debtInquiryQuery,
  noticesQuery,
  overdueQuery,
  sendNotice,
  useSendNotice,
  type DebtSummary,
  type NoticeRow,
  type OverdueRow,
} from '../api/payment-calls';
import { PeriodFilter } from '../components/list-filters';

interface InquiryPayment {
  id: number;
  payment_method?: { name?: string };
  price?: number;
  payment_note?: string;
  transaction_date?: string;
  updated_at?: string;
}

const paymentColumns: TableColumn<InquiryPayment>[] = [
  column.number<InquiryPayment>('id', 'Ödeme No.', { width: 100 }),
  column.custom<InquiryPayment>('payment_method', 'Ödeme Yöntemi', {
    render: (row) => row.payment_method?.name ?? '',
  }),
  column.money<InquiryPayment>('price', 'Tutar'),
  column.text<InquiryPayment>('payment_note', 'Not'),
  column.date<InquiryPayment>('transaction_date', 'Ödeme Zamanı'),
  column.dateTime<InquiryPayment>('updated_at', 'Ödeme Güncelleme'),
];

function summaryLines(summary: DebtSummary) {
  const orDash = (value: unknown) => (value === undefined || value === null || value === '' ? '-' : value);
  return [
    ['Toplam Ödenen Ücret :', formatMoney(summary.total_amount_paid ?? 0)],
    [
      'Kayıt Ücreti :',
      summary.registration_fee === undefined || summary.registration_fee === null
        ? '₺'
        : formatMoney(summary.registration_fee),
    ],
    ['Kalan Ücreti :', formatMoney(summary.remaining_debt ?? 0)],
    ['Toplam Taksit :', String(orDash(summary.payment_installment))],
    ['Kalan Taksit Sayısı :', String(orDash(summary.remaining_installments))],
    [
      'Ödenen Taksit Sayısı :',
      summary.payment_installment ? String(summary.number_of_installments_paid ?? 0) : '-',
    ],
    ['Düzenli Ödeme Günü :', `Her Ayın ${String(summary.monthly_date ?? '')}. Günü`],
    [
      'Taksit Ücreti :',
      summary.installment_amount === undefined || summary.installment_amount === null
        ? '-'
        : formatMoney(summary.installment_amount),
    ],
  ] as const;
}

/** One student's debt summary and payments, with its printout. */
function DebtInquiry() {
  const { companyId } = useCompanyScope();
  const [picked, setPicked] = useState<number | null>(null);
  const [asked, setAsked] = useState<{ id: number; nonce: number } | null>(null);
  const [error, setError] = useState<string>();
  const inquiry = useQuery(debtInquiryQuery(companyId, asked?.id ?? null, 100, asked?.nonce ?? 0));
  const [title, setTitle] = useState<string>();
  const { ref, print } = usePrintArea({ documentTitle: title });
  useEffect(() => {
    if (title) print();
  }, [title, print]);
  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (picked === null) {
      setError('Öğrenci seçin.');
      return;
    }
    setError(undefined);
    setAsked((current) => ({ id: picked, nonce: (current?.nonce ?? 0) + 1 }));
  };
  const answer = inquiry.data;
  const summary = answer && typeof answer === 'object' && 'results' in answer ? answer.results : undefined;
  const payments = (summary?.all_payments ?? []).filter(
    (row): row is InquiryPayment => typeof row === 'object' && row !== null,
  );
  return (
    <div className="space-y-4">
      <Card>
        <CardContent>
          <form className="flex flex-wrap items-end gap-3" onSubmit={submit} noValidate>
            <Field label="Adı Soyadı:" required error={error} className="min-w-72 flex-1">
              <StudentPicker
                lookup={{ withPeriod: true }}
                clearable
                value={picked ?? ''}
                onValueChange={(value) => setPicked(value === '' ? null : Number(value))}
              />
            </Field>
            <Button type="submit" loading={inquiry.isFetching}>
              Sorgula
            </Button>
          </form>
        </CardContent>
      </Card>
      {summary === null ? (
        <Card>
          <CardHeader>
            <CardTitle>Sonuçlar</CardTitle>
          </CardHeader>
          <CardContent>Ödeme sonucu bulamadı. Bu kişi için henüz ödeme alınmadı.</CardContent>
        </Card>
      ) : null}
      {summary ? (
        <>
          <DataTable<InquiryPayment>
            title="Sonuçlar"
            label="Sonuçlar"
            noun="ödeme"
            columns={paymentColumns}
            data={payments}
            toolbar={
              <Button variant="outline" onClick={() => setTitle(`ödeme-hareketi-${Date.now()}`)}>
                Ödeme Dökümü Yazdır
              </Button>
            }
            header={
              <dl className="grid gap-2 p-4 text-sm md:grid-cols-3">
                {summaryLines(summary).map(([label, value]) => (
                  <div key={label} className="flex gap-2">
                    <dt className="font-medium">{label}</dt>
                    <dd>{value}</dd>
                  </div>
                ))}
              </dl>
            }
          />
          {title ? (
            <PrintArea ref={ref}>
              <div className="space-y-4">
                <PrintHeader />
                <PrintGrid>
                  {summaryLines(summary).map(([label, value]) => (
                    <PrintField key={label} label={label} value={value} />
                  ))}
                </PrintGrid>
                <PrintTable
                  columns={[
                    { key: 'id', header: 'Ödeme No.', cell: (row: InquiryPayment) => String(row.id) },
                    {
                      key: 'method',
                      header: 'Ödeme Yöntemi',
                      cell: (row: InquiryPayment) => row.payment_method?.name ?? '',
                    },
                    { key: 'price', header: 'Tutar', cell: (row: InquiryPayment) => formatMoney(row.price) },
                    { key: 'note', header: 'Not', cell: (row: InquiryPayment) => row.payment_note ?? '' },
                    {
                      key: 'day',
                      header: 'Ödeme Zamanı',
                      cell: (row: InquiryPayment) => formatDateAs(row.transaction_date ?? '', 'date'),
                    },
                    {
                      key: 'updated',
                      header: 'Ödeme Güncelleme',
                      cell: (row: InquiryPayment) => formatDateAs(row.updated_at ?? '', 'dateTime'),
                    },
                  ]}
                  rows={payments}
                />
              </div>
            </PrintArea>
          ) : null}
        </>
      ) : null}
    </div>
  );
}

const SORTS = [
  { value: 'day_difference:desc', label: 'Gecikme Günü (Çoktan Aza)' },
  { value: 'day_difference:asc', label: 'Gecikme Günü (Azdan Çoğa)' },
  { value: 'balance:desc', label: 'Tutar (Çoktan Aza)' },
  { value: 'balance:asc', label: 'Tutar (Azdan Çoğa)' },
] as const;

const TONE_CLASSES = {
  'solid-red': 'bg-red-600 text-white',
  'solid-amber': 'bg-amber-500 text-white',
  'light-amber': 'bg-amber-100 text-amber-900',
} as const;

const overdueColumns: TableColumn<OverdueRow>[] = [
  column.custom<OverdueRow>('name_lastname', 'Öğrenci Adı Soyadı', {
    render: (row) => (
      <a
        className="text-primary-700 underline dark:text-primary-300"
        href={`#/applications/registration/detail/${row.registration_id}`}
        target="_blank"
        rel="noopener noreferrer"
      >
        {row.name_lastname}
      </a>
    ),
  }),
  column.custom<OverdueRow>('parent_phone', 'Veli Telefon', {
    width: 160,
    render: (row) =>
      row.parent_phone ? <a href={`tel:${row.parent_phone}`}>{phoneDisplay(row.parent_phone)}</a> : '',
  }),
  column.custom<OverdueRow>('lastpaymentdate', 'Taksit Tarihi', {
    width: 150,
    render: (row) => (
      <span className="flex flex-wrap items-center gap-2">
        {row.lastpaymentdate}
        {neverPaid(row) ? <Badge tone="danger">Hiç ödeme yapmadı</Badge> : null}
      </span>
    ),
  }),
  column.money<OverdueRow>('balance', 'Geciken Taksit Tutarı'),
  column.custom<OverdueRow>('day_difference', 'Geciken Gün', {
    width: 110,
    render: (row) => (
      <Badge
        className={TONE_CLASSES[delayTone(row.day_difference)]}
      >{`${row.day_difference ?? 0} gün`}</Badge>
    ),
  }),
  // In the column chooser; shown ones that do not fit move into the row's detail.
  column.custom<OverdueRow>('notice', 'Bildirim Tipi', {
    render: (row) => (row.notification_token ? 'Mobil' : 'SMS'),
    optional: 'hidden',
  }),
];

const noticeColumns: TableColumn<NoticeRow>[] = [
  column.text<NoticeRow>('notice_type', 'Bildirim Tipi'),
  column.number<NoticeRow>('day_difference', 'Geciken Gün Sayısı'),
  column.dateTime<NoticeRow>('created_at', 'Gönderilme Tarihi'),
];

const PARENTS_NOTE = 'Bu işlem öğrencinin velisine bildirim gönderir.';

/** The notices sent to one student's parent, newest first. */
function NoticeHistory({ row, onClose }: { row: OverdueRow | null; onClose: () => void }) {
  const { companyId } = useCompanyScope();
  const list = useListParams({ defaults: { page: 1, limit: 10 }, apply: 'auto' });
  const notices = useQuery(noticesQuery(companyId, row?.registration_id ?? null, list.page, list.limit));
  return (
    <Sheet open={row !== null} onOpenChange={(open) => (open ? null : onClose())}>
      {row ? (
        <SheetContent title="Bildirim Geçmişi" description={row.name_lastname}>
          {notices.isLoading ? (
            <Spinner label="Yükleniyor" />
          ) : (
            <DataTable<NoticeRow>
              label="Bildirim Geçmişi"
              noun="bildirim"
              columns={noticeColumns}
              data={notices.data}
              pageSizes={false}
              list={list}
            />
          )}
          <div className="mt-4 flex justify-end">
            <SheetClose asChild>
              <Button variant="outline">Kapat</Button>
            </SheetClose>
          </div>
        </SheetContent>
      ) : null}
    </Sheet>
  );
}

/** Students whose instalments are past due, with the totals of the whole filtered set and notices to parents. */
function OverduePayments() {
  const { companyId } = useCompanyScope();
  const confirm = useConfirm();
  const send = useSendNotice();
  const list = useListParams({
    defaults: {
      page: 1,
      limit: 10,
      is_active_period: true,
      active_period: '',
      search: '',
      sort_by: 'day_difference',
      sort_dir: 'desc',
    },
    apply: 'auto',
    debounceKeys: ['search'],
    debounceMs: 400,
  });
  const query = useQuery(overdueQuery(companyId, list.applied));
  const [selected, setSelected] = useState<OverdueRow[]>([]);
  const [history, setHistory] = useState<OverdueRow | null>(null);
  const stats = query.data?.stats ?? {};

  const sendAll = (rows: readonly OverdueRow[], clear: () => void) =>
    void confirm({
      title: 'Toplu Bildirim Gönder',
      confirmLabel: `Gönder (${rows.length})`,
      message: (
        <div className="grid gap-2">
          <p>
            Seçili {rows.length} öğrencinin velisine gecikmiş ödeme bildirimi göndermek istediğinize emin
            misiniz?
          </p>
          <ul className="max-h-48 overflow-y-auto text-sm">
            {rows.map((row) => (
              <li key={row.registration_id} className="flex justify-between gap-3">
                <span>{row.name_lastname}</span>
                <span>
                  {formatMoney(row.balance)} / {row.day_difference} gün
                </span>
              </li>
            ))}
          </ul>
          <p>{PARENTS_NOTE}</p>
          <p>Devam etmek istiyor musunuz?</p>
        </div>
      ),
      onConfirm: async () => {
        const failed: string[] = [];
        // One call per row, one after another; a failure does not stop the rest.
        for (const row of rows) {
          try {
            await sendNotice(companyId, row);
          } catch {
            failed.push(row.name_lastname ?? String(row.registration_id));
          }
        }
        const sent = rows.length - failed.length;
        if (failed.length > 0)
          toast.warning(
            `${sent} bildirim gönderildi, ${failed.length} bildirim gönderilemedi: ${failed.join(', ')}`,
          );
        else toast.success(`${sent} bildirim başarıyla gönderildi.`);
        clear();
      },
    });

  const [exporting, setExporting] = useState(false);
  const exportAll = async () => {
    setExporting(true);
    try {
      const rows = await allOverdue(companyId, list.applied ?? list.draft);
      if (rows.length === 0) {
        toast.warning('Aktarılacak kayıt bulunamadı.');
        return;
      }
      const definition = overdueWorkbook(rows);
      await exportWorkbook(definition);
      toast.success(`Excel dosyası "${workbookFileName(definition)}" olarak indirildi.`);
    } catch (error) {
      const message = error instanceof Error && error.message ? error.message : 'Bir hata oluştu';
      toast.error(message, { id: `err:${message}` });
    } finally {
      setExporting(false);
    }
  };

  const sort = `${list.draft.sort_by}:${list.draft.sort_dir}`;
  return (
    <section aria-labelledby="overdue-title" className="space-y-4">
      <h2 id="overdue-title" className="text-lg font-semibold">
        Geciken Ödemeler
      </h2>
      <FilterBar list={list} resetLabel={false} submitLabel="Filtrele">
        <PeriodFilter
          list={list as unknown as ListParams<ListValues>}
          name="active_period"
          label="Dönem:"
          id="overdue-period"
          placeholder="Tüm Dönemler"
        />
        <FilterItem label="Öğrenci Ara:" htmlFor="overdue-search">
          <SearchField
            value={String(list.draft.search)}
            onChange={(value) => list.set('search', value)}
            placeholder="Öğrenci adı ile ara..."
          />
        </FilterItem>
        <FilterItem label="Sıralama:" htmlFor="overdue-sort">
          <select
            id="overdue-sort"
            className={fieldControlClasses}
            value={sort}
            onChange={(event) => {
              const [by, dir] = event.target.value.split(':');
              list.patch({ sort_by: by, sort_dir: dir });
            }}
          >
            {SORTS.map((option) => (
              <option key={option.value} value={option.value}>
                {option.label}
              </option>
            ))}
          </select>
        </FilterItem>
      </FilterBar>
      <div className="grid gap-4 md:grid-cols-4" role="group" aria-label="Geciken ödeme özeti">
        {[
          ['Toplam Geciken Tutar', formatMoney(stats.total_balance ?? 0)],
          ['Geciken Kişi Sayısı', String(query.data?.totalResults ?? 0)],
          ['Ortalama Gecikme', `${stats.avg_delay ?? 0} gün`],
          ['Hiç Ödeme Yapmayan', String(stats.never_paid_count ?? 0)],
        ].map(([label, value]) => (
          <Card key={label} role="group" aria-label={label}>
            <CardContent>
              <p className="text-sm text-app-muted">{label}</p>
              <p className="text-xl font-semibold">{value}</p>
            </CardContent>
          </Card>
        ))}
      </div>
      <DataTable<OverdueRow>
        title="Geciken Ödemeler"
        label="Geciken Ödemeler"
        noun="geciken ödeme"
        columns={overdueColumns}
        data={query.data}
        list={list}
        isLoading={query.isLoading}
        isFetching={query.isFetching}
        error={query.error}
        onRetry={() => void query.refetch()}
        rowId={(row) => String(row.registration_id)}
        toolbar={
          <Button variant="outline" loading={exporting} onClick={() => void exportAll()}>
            Excel&apos;e Aktar
          </Button>
        }
        header={
          <div className="p-4 text-sm">
            <p className="font-medium">Geciken Ödemelerin Listesi</p>
            <p className="text-app-muted">
              Son ödeme tarihinden veya hiç ödeme kaydı yoksa ilk kayıt tarihinden itibaren hesaplanan gün
              sayısına göre sıralanmış listedir.
            </p>
          </div>
        }
        selection={{
          selected,
          onChange: setSelected,
          noun: 'öğrenci',
          actions: (rows, clear) => (
            <Button size="sm" onClick={() => sendAll(rows, clear)}>
              Seçilenlere Bildirim Gönder ({rows.length})
            </Button>
          ),
        }}
        columnsKey="overdue-payments"
        layout={{ foldColumns: true }}
        // Side by side the two buttons would leave the student's columns too little room.
        rowActions={[
          { key: 'history', label: 'Bildirim Geçmişi', menu: true, onSelect: setHistory },
          {
            key: 'send',
            label: 'Bildirim Gönder',
            menu: true,
            onSelect: (row) =>
              void confirm({
                title: 'Bildirim Gönder',
                confirmLabel: 'Gönder',
                message: (
                  <div className="grid gap-2">
                    <p>
                      {row.name_lastname} kişisinin velisine gecikmiş ödeme bildirimi göndermek istediğinize
                      emin misiniz?
                    </p>
                    <p>{PARENTS_NOTE}</p>
                    <p>Devam etmek istiyor musunuz?</p>
                  </div>
                ),
                successMessage: 'Bildirim başarıyla gönderildi.',
                onConfirm: () => send.mutateAsync(row),
              }),
          },
        ]}
      />
      <NoticeHistory row={history} onClose={() => setHistory(null)} />
    </section>
  );
}

/** "Ödeme Hareketleri": the debt inquiry of one student and the institution's overdue payments. */
export default function DebtInquiryPage() {
  const navigate = useNavigate();
  const mayInquire = usePermission('ROLE_FINANCE_PAYMENT_INQUIRE_ABOUT_DEBT');
  const mayOverdue = usePermission('ROLE_FINANCE_PAYMENT_OVERDUE_PAYMENTS');
  return (
    <div className="space-y-6">
      <PageHeader
        title="Ödeme Hareketleri"
        actions={
          <Button variant="outline" onClick={() => void navigate('/finance/operations/completed-payments')}>
            Ödemesi Tamamlananlar
          </Button>
        }
      />
      {mayInquire ? <DebtInquiry /> : null}
      {mayOverdue ? <OverduePayments /> : null}
    </div>
  );
}
