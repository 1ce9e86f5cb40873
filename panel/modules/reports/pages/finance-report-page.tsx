import { keepPreviousData, useQuery } from '@tanstack/react-query';
import { useEffect, useRef, useState, type FormEvent, type ReactNode } from 'react';
import { toast } from '@shell/api';
import { ClassPicker, BranchPicker, PeriodPicker, useClassLookup } from '@shell/class-choice';
import { ExcelButton, type WorkbookDefinition } from '@shell/export';
import { FilterItem } from '@shell/filters';
import { formatDateAs, formatMoney, previousMonthRange } from '@shell/format';
import { PageHeader } from '@shell/frame';
import { useCompanyScope } from '@shell/session';
import { column, DataTable, LoadError, Pager, type TableColumn } from '@shell/table';
import {
  Badge,
  Button,
  Card,
  CardContent,
  cn,
  DateField,
  Input,
  Tabs,
  TabsContent,
  TabsList,
  TabsTrigger,
} from '@shell/ui';
import { fieldControlClasses } from '@shell/ui/input';
import {
  classBranchWorkbook,
  datedWorkbook,
  debtorsWorkbook,
  fetchGeneralReport,
  fetchReport,
  FINANCE_REPORT_NAMESPACE,
  generalWorkbook,
  instalmentColumns,
  monthlyWorkbook,
  paymentTypesWorkbook,
  percentText,
  rateTone,
  remainingOf,
  sumOf,
  summarised,
  type ClassBranchRow,
  type DatedPayment,
  type DebtorRow,
  type GeneralRow,
  type MonthRow,
  type PaymentTypeRow,
} from '../api/finance-report';

const plain = (value: unknown) => formatMoney(value, { symbol: false });
const tl = (value: unknown) => formatMoney(value ?? 0, { symbol: 'TL' });
const DATES_MISSING = 'Lütfen başlangıç ve bitiş tarihlerini seçin';

/** A tab's filters and its runs: every press of "Filtrele" makes a new request, even with the same filters. */
function useRun<F>(initial: F) {
  const [draft, setDraft] = useState(initial);
  const [applied, setApplied] = useState<{ filters: F; run: number } | null>(null);
  const run = (filters: F = draft) => setApplied((last) => ({ filters, run: (last?.run ?? 0) + 1 }));
  return { draft, setDraft, applied, run };
}

function FilterForm({
  onSubmit,
  children,
  actions,
}: {
  onSubmit: () => void;
  children: ReactNode;
  actions?: ReactNode;
}) {
  const submit = (event: FormEvent) => {
    event.preventDefault();
    onSubmit();
  };
  return (
    <form onSubmit={submit} className="mb-4 grid items-end gap-3 sm:grid-cols-2 lg:grid-cols-5">
      {children}
      <div className="flex gap-2">
        <Button type="submit">Filtrele</Button>
        {actions}
      </div>
    </form>
  );
}

function DateFilters({
  value,
  onChange,
  prefix,
}: {
  value: { start_date: string; end_date: string };
  onChange: (next: { start_date: string; end_date: string }) => void;
  prefix: string;
}) {
  return (
    <>
      <FilterItem label="Başlangıç Tarihi:" htmlFor={`${prefix}-start`}>
        <DateField
          id={`${prefix}-start`}
          value={value.start_date}
          onValueChange={(start_date) => onChange({ ...value, start_date })}
        />
      </FilterItem>
      <FilterItem label="Bitiş Tarihi:" htmlFor={`${prefix}-end`}>
        <DateField
          id={`${prefix}-end`}
          value={value.end_date}
          onValueChange={(end_date) => onChange({ ...value, end_date })}
        />
      </FilterItem>
    </>
  );
}

function Stat({ label, value, tone }: { label: string; value: ReactNode; tone?: string }) {
  return (
    <Card role="group" aria-label={label}>
      <CardContent className="p-4">
        <div className="text-xs text-app-muted">{label}</div>
        <div className={cn('text-lg font-semibold tabular-nums', tone)}>{value}</div>
      </CardContent>
    </Card>
  );
}

function Notice({ children }: { children: ReactNode }) {
  return <p className="rounded-md border border-app-border p-6 text-center text-app-muted">{children}</p>;
}

function Excel({
  rows,
  workbook,
  label,
}: {
  rows: readonly unknown[];
  workbook: () => WorkbookDefinition;
  label?: string;
}) {
  return <ExcelButton label={label ?? 'Excel'} disabled={rows.length === 0} definition={workbook} />;
}

function useReportQuery<F>(
  tab: string,
  applied: { filters: F; run: number } | null,
  load: (filters: F, signal: AbortSignal) => Promise<unknown>,
) {
  const { companyId } = useCompanyScope();
  return useQuery({
    queryKey: [FINANCE_REPORT_NAMESPACE, tab, companyId, applied],
    queryFn: ({ signal }) => load(applied!.filters, signal),
    enabled: applied !== null,
    // The previous result of the same institution stays on screen while a new run loads.
    placeholderData: (previous, query) =>
      query && (query.queryKey as unknown[])[2] === companyId ? keepPreviousData(previous) : undefined,
    staleTime: Infinity,
  });
}

const GRID_PAGE = 50;

function GeneralTab({ active }: { active: boolean }) {
  const { companyId } = useCompanyScope();
  const state = useRun<{ period: number | '' }>({ period: '' });
  const query = useReportQuery('general', state.applied, (filters, signal) =>
    fetchGeneralReport(companyId, filters.period, signal),
  );
  const [page, setPage] = useState(1);
  const wasActive = useRef(false);
  useEffect(() => {
    // Runs on opening and again whenever this tab is chosen.
    if (active && !wasActive.current) state.run();
    wasActive.current = active;
  });
  const rows = (query.data as GeneralRow[] | undefined) ?? [];
  const count = instalmentColumns(rows);
  const pages = Math.max(1, Math.ceil(rows.length / GRID_PAGE));
  const shown = rows.slice((Math.min(page, pages) - 1) * GRID_PAGE, Math.min(page, pages) * GRID_PAGE);
  const first = (Math.min(page, pages) - 1) * GRID_PAGE;
  const sticky = 'sticky z-10 bg-app-surface';
  return (
    <>
      <FilterForm
        onSubmit={() => {
          setPage(1);
          state.run();
        }}
        actions={<Excel rows={rows} label="Excel İndir" workbook={() => generalWorkbook(rows)} />}
      >
        <FilterItem label="Dönem:" htmlFor="finance-period">
          <PeriodPicker
            id="finance-period"
            value={state.draft.period}
            onValueChange={(period) => state.setDraft({ period })}
            withDash
          />
        </FilterItem>
      </FilterForm>
      {query.isError ? (
        <LoadError onRetry={() => void query.refetch()} />
      ) : (
        <div
          className="overflow-x-auto rounded-md border border-app-border"
          tabIndex={0}
          aria-label="Genel Rapor"
        >
          <table className="min-w-full text-sm">
            <thead>
              <tr>
                <th className={cn(sticky, 'left-0 w-12 px-2 py-2 text-right')}>No</th>
                <th className={cn(sticky, 'left-12 min-w-48 px-2 py-2 text-left')}>Öğrenci Adı Soyadı</th>
                {Array.from({ length: count }, (_, k) => (
                  <th key={k} className="min-w-28 px-2 py-2 text-right whitespace-nowrap">
                    {k + 1}.TAKSİT
                  </th>
                ))}
                <th className={cn(sticky, 'right-28 min-w-28 px-2 py-2 text-right')}>TOPLAM</th>
                <th className={cn(sticky, 'right-0 min-w-28 px-2 py-2 text-right')}>KALAN</th>
              </tr>
            </thead>
            <tbody>
              {shown.length === 0 ? (
                <tr>
                  <td colSpan={count + 4} className="p-6 text-center text-app-muted">
                    {query.isLoading ? 'Yükleniyor…' : 'Sonuç bulunamadı.'}
                  </td>
                </tr>
              ) : (
                shown.map((row, index) => {
                  const remaining = remainingOf(row);
                  return (
                    <tr key={row.id ?? first + index} className="border-t border-app-border">
                      <td className={cn(sticky, 'left-0 px-2 py-1 text-right')}>{first + index + 1}</td>
                      <td className={cn(sticky, 'left-12 px-2 py-1')}>{row.name_lastname}</td>
                      {Array.from({ length: count }, (_, k) => (
                        <td key={k} className="px-2 py-1 text-right tabular-nums">
                          {row.payments?.[k]?.price === undefined ? '' : plain(row.payments[k]?.price ?? 0)}
                        </td>
                      ))}
                      <td className={cn(sticky, 'right-28 px-2 py-1 text-right tabular-nums')}>
                        {plain(row.registration_fee)}
                      </td>
                      <td className={cn(sticky, 'right-0 px-2 py-1 text-right tabular-nums')}>
                        {remaining === null ? '' : plain(remaining)}
                      </td>
                    </tr>
                  );
                })
              )}
            </tbody>
          </table>
        </div>
      )}
      {pages > 1 ? (
        <div className="mt-2 flex items-center justify-between text-sm text-app-muted">
          <span>{rows.length} öğrenci</span>
          <Pager page={Math.min(page, pages)} count={pages} onChange={setPage} />
        </div>
      ) : null}
    </>
  );
}

function ByDateTab() {
  const { companyId } = useCompanyScope();
  const state = useRun({
    ...previousMonthRange(),
    class_id: '' as number | '',
    branch_id: '' as number | '',
  });
  const query = useReportQuery('by-date', state.applied, (filters, signal) =>
    fetchReport(
      '/report/payments/by-date',
      {
        company_id: companyId,
        start_date: filters.start,
        end_date: filters.end,
        class_id: filters.class_id,
        branch_id: filters.branch_id,
      },
      signal,
    ),
  );
  const rows = Array.isArray(query.data) ? (query.data as DatedPayment[]) : [];
  const columns: TableColumn<DatedPayment>[] = [
    column.custom<DatedPayment>('no', 'No', { width: 70, render: (_row, index) => index + 1 }),
    column.custom<DatedPayment>('name', 'Adı Soyadı', {
      render: (row) => row.registration_info?.name_lastname ?? '',
    }),
    column.custom<DatedPayment>('class', 'Sınıf', {
      width: 120,
      render: (row) => row.class_info?.name ?? '',
    }),
    column.custom<DatedPayment>('branch', 'Şube', {
      width: 120,
      render: (row) => row.branch_info?.name ?? '',
    }),
    column.custom<DatedPayment>('transaction_date', 'Ödeme Tarihi', {
      width: 130,
      render: (row) => formatDateAs(row.transaction_date ?? '', 'date'),
    }),
    column.custom<DatedPayment>('price', 'Ödeme Tutarı', {
      align: 'end',
      width: 140,
      render: (row) => plain(row.price),
    }),
    column.text<DatedPayment>('payment_note', 'Ödeme Notu'),
  ];
  return (
    <>
      <FilterForm
        onSubmit={() => {
          if (!state.draft.start || !state.draft.end) return void toast.error(DATES_MISSING);
          state.run();
        }}
        actions={<Excel rows={rows} label="Excel İndir" workbook={() => datedWorkbook(rows)} />}
      >
        <DateFilters
          prefix="by-date"
          value={{ start_date: state.draft.start, end_date: state.draft.end }}
          onChange={(next) => state.setDraft({ ...state.draft, start: next.start_date, end: next.end_date })}
        />
        <FilterItem label="Sınıf:" htmlFor="by-date-class">
          <ClassPicker
            id="by-date-class"
            value={state.draft.class_id}
            onValueChange={(class_id) => state.setDraft({ ...state.draft, class_id, branch_id: '' })}
            withDash
          />
        </FilterItem>
        <FilterItem label="Şube:" htmlFor="by-date-branch">
          <BranchPicker
            id="by-date-branch"
            classId={state.draft.class_id}
            filterByClass
            disabled={state.draft.class_id === ''}
            value={state.draft.branch_id}
            onValueChange={(branch_id) => state.setDraft({ ...state.draft, branch_id })}
            withDash
          />
        </FilterItem>
      </FilterForm>
      {state.applied === null ? (
        <Notice>
          Ödeme raporunu görüntülemek için yukarıdaki filtreleri doldurup &quot;Filtrele&quot; butonuna
          tıklayın.
        </Notice>
      ) : (
        <>
          <DataTable<DatedPayment>
            columns={columns}
            data={rows}
            isLoading={query.isLoading}
            isFetching={query.isFetching}
            error={query.error}
            onRetry={() => void query.refetch()}
            noun="ödeme"
            label="Tarih Aralığına Göre"
            empty={{ message: 'Sonuç bulunamadı.' }}
          />
          {rows.length ? (
            <p className="mt-2 text-right font-semibold">TOPLAM: {tl(sumOf(rows.map((row) => row.price)))}</p>
          ) : null}
        </>
      )}
    </>
  );
}

function ClassBranchTab() {
  const { companyId } = useCompanyScope();
  const state = useRun(previousMonthRange());
  const query = useReportQuery('class-branch', state.applied, (filters, signal) =>
    fetchReport(
      '/report/finance/class-branch-summary',
      { company_id: companyId, start_date: filters.start, end_date: filters.end },
      signal,
    ),
  );
  const { results: rows, summary } = summarised<ClassBranchRow>(query.data);
  const columns: TableColumn<ClassBranchRow>[] = [
    column.custom<ClassBranchRow>('no', 'No', { width: 70, render: (_row, index) => index + 1 }),
    column.custom<ClassBranchRow>('class_name', 'Sınıf', {
      width: 140,
      render: (row) => (row.class_name ? <Badge tone="primary">{row.class_name}</Badge> : '-'),
    }),
    column.custom<ClassBranchRow>('branch_name', 'Şube', {
      width: 120,
      render: (row) => row.branch_name || '-',
    }),
    column.custom<ClassBranchRow>('student_count', 'Öğrenci', {
      width: 90,
      align: 'end',
      render: (row) => row.student_count ?? 0,
    }),
    column.custom<ClassBranchRow>('total_amount', 'Toplam Tutar', {
      align: 'end',
      render: (row) => tl(row.total_amount),
    }),
    column.custom<ClassBranchRow>('total_collected', 'Tahsil Edilen', {
      align: 'end',
      render: (row) => <span className="text-app-success">{tl(row.total_collected)}</span>,
    }),
    column.custom<ClassBranchRow>('total_remaining', 'Kalan Borç', {
      align: 'end',
      render: (row) => <span className="text-app-danger">{tl(row.total_remaining)}</span>,
    }),
    column.custom<ClassBranchRow>('collection_rate', 'Oran', {
      width: 100,
      render: (row) => <Badge tone={rateTone(row.collection_rate)}>{percentText(row.collection_rate)}</Badge>,
    }),
  ];
  return (
    <>
      <FilterForm
        onSubmit={() =>
          !state.draft.start || !state.draft.end ? void toast.error(DATES_MISSING) : state.run()
        }
        actions={<Excel rows={rows} workbook={() => classBranchWorkbook(rows)} />}
      >
        <DateFilters
          prefix="class-branch"
          value={{ start_date: state.draft.start, end_date: state.draft.end }}
          onChange={(next) => state.setDraft({ start: next.start_date, end: next.end_date })}
        />
      </FilterForm>
      {state.applied === null ? (
        <Notice>
          Sınıf/Şube özet raporunu görüntülemek için tarih aralığı seçip &quot;Filtrele&quot; butonuna
          tıklayın.
        </Notice>
      ) : (
        <>
          {summary ? (
            <div className="mb-4 grid gap-3 sm:grid-cols-2 lg:grid-cols-4">
              <Stat label="Toplam Tutar" value={tl(summary.totalAmount)} />
              <Stat label="Tahsil Edilen" value={tl(summary.totalCollected)} tone="text-app-success" />
              <Stat label="Kalan Borç" value={tl(summary.totalRemaining)} tone="text-app-danger" />
              <Stat label="Genel Tahsilat Oranı" value={percentText(summary.overallRate)} />
            </div>
          ) : null}
          <DataTable<ClassBranchRow>
            columns={columns}
            data={rows}
            isLoading={query.isLoading}
            isFetching={query.isFetching}
            error={query.error}
            onRetry={() => void query.refetch()}
            noun="sınıf/şube"
            label="Sınıf/Şube Özeti"
            empty={{ message: 'Sonuç bulunamadı.' }}
          />
        </>
      )}
    </>
  );
}

function DebtorsTab() {
  const { companyId } = useCompanyScope();
  const state = useRun({ min_debt: '' });
  const query = useReportQuery('debtors', state.applied, (filters, signal) =>
    fetchReport(
      '/report/finance/debtor-students',
      { company_id: companyId, min_debt: filters.min_debt },
      signal,
    ),
  );
  const { results: rows, summary } = summarised<DebtorRow>(query.data);
  const columns: TableColumn<DebtorRow>[] = [
    column.custom<DebtorRow>('no', 'No', { width: 70, render: (_row, index) => index + 1 }),
    column.custom<DebtorRow>('student_name', 'Öğrenci', { render: (row) => row.student_name || '-' }),
    column.custom<DebtorRow>('identity_number', 'TC Kimlik', {
      width: 130,
      render: (row) => row.identity_number || '-',
    }),
    column.custom<DebtorRow>('class_name', 'Sınıf', {
      width: 120,
      render: (row) => (row.class_name ? <Badge tone="primary">{row.class_name}</Badge> : '-'),
    }),
    column.custom<DebtorRow>('branch_name', 'Şube', { width: 110, render: (row) => row.branch_name || '-' }),
    column.custom<DebtorRow>('total_fee', 'Toplam', { align: 'end', render: (row) => tl(row.total_fee) }),
    column.custom<DebtorRow>('total_paid', 'Ödenen', {
      align: 'end',
      render: (row) => <span className="text-app-success">{tl(row.total_paid)}</span>,
    }),
    column.custom<DebtorRow>('remaining_debt', 'Kalan Borç', {
      align: 'end',
      render: (row) => <span className="font-bold text-app-danger">{tl(row.remaining_debt)}</span>,
    }),
  ];
  return (
    <>
      <FilterForm
        onSubmit={() => state.run()}
        actions={<Excel rows={rows} workbook={() => debtorsWorkbook(rows)} />}
      >
        <FilterItem label="Min. Borç Tutarı:" htmlFor="debtors-min">
          <Input
            id="debtors-min"
            type="number"
            min={0}
            step="0.01"
            placeholder="Örn: 1000"
            value={state.draft.min_debt}
            onChange={(event) => state.setDraft({ min_debt: event.target.value })}
          />
        </FilterItem>
      </FilterForm>
      {state.applied === null ? (
        <Notice>
          Borçlu öğrenci listesini görüntülemek için &quot;Filtrele&quot; butonuna tıklayın. İsteğe bağlı
          olarak minimum borç tutarı belirleyebilirsiniz.
        </Notice>
      ) : (
        <>
          {summary ? (
            <div className="mb-4 grid gap-3 sm:grid-cols-3">
              <Stat label="Borçlu Öğrenci Sayısı" value={Number(summary.totalDebtors ?? 0)} />
              <Stat label="Toplam Borç" value={tl(summary.totalDebt)} tone="text-app-danger" />
              <Stat label="Ortalama Borç" value={tl(summary.avgDebt)} />
            </div>
          ) : null}
          <DataTable<DebtorRow>
            columns={columns}
            data={rows}
            isLoading={query.isLoading}
            isFetching={query.isFetching}
            error={query.error}
            onRetry={() => void query.refetch()}
            noun="borçlu öğrenci"
            label="Borçlu Öğrenciler"
            empty={{ message: 'Sonuç bulunamadı.' }}
          />
        </>
      )}
    </>
  );
}

function MonthlyTab() {
  const { companyId } = useCompanyScope();
  const year = new Date().getFullYear();
  const state = useRun({ year });
  const query = useReportQuery('monthly', state.applied, (filters, signal) =>
    fetchReport('/report/finance/monthly-collection', { company_id: companyId, year: filters.year }, signal),
  );
  const { results: rows, summary } = summarised<MonthRow>(query.data);
  const columns: TableColumn<MonthRow>[] = [
    column.custom<MonthRow>('month_name', 'Ay', {
      render: (row) => <Badge tone="primary">{row.month_name}</Badge>,
    }),
    column.custom<MonthRow>('payment_count', 'Ödeme Sayısı', {
      align: 'end',
      render: (row) => row.payment_count ?? 0,
    }),
    column.custom<MonthRow>('total_amount', 'Toplam Tahsilat', {
      align: 'end',
      render: (row) => <span className="font-bold">{tl(row.total_amount)}</span>,
    }),
  ];
  return (
    <>
      <FilterForm
        onSubmit={() => state.run()}
        actions={<Excel rows={rows} workbook={() => monthlyWorkbook(rows)} />}
      >
        <FilterItem label="Yıl:" htmlFor="monthly-year">
          <select
            id="monthly-year"
            className={cn(fieldControlClasses, 'h-9')}
            value={state.draft.year}
            onChange={(event) => state.setDraft({ year: Number(event.target.value) })}
          >
            {[0, 1, 2, 3, 4].map((back) => (
              <option key={back} value={year - back}>
                {year - back}
              </option>
            ))}
          </select>
        </FilterItem>
      </FilterForm>
      {state.applied === null ? (
        <Notice>
          Aylık tahsilat raporunu görüntülemek için yıl seçip &quot;Filtrele&quot; butonuna tıklayın.
        </Notice>
      ) : (
        <>
          {summary ? (
            <div className="mb-4 grid gap-3 sm:grid-cols-3">
              <Stat label="Toplam Ödeme Sayısı" value={Number(summary.totalPayments ?? 0)} />
              <Stat label="Toplam Tahsilat" value={tl(summary.totalAmount)} />
              <Stat label="Aylık Ortalama" value={tl(summary.avgMonthly)} />
            </div>
          ) : null}
          <DataTable<MonthRow>
            columns={columns}
            data={rows}
            isLoading={query.isLoading}
            isFetching={query.isFetching}
            error={query.error}
            onRetry={() => void query.refetch()}
            noun="ay"
            label="Aylık Tahsilat"
            pageSizes={false}
            empty={{ message: 'Sonuç bulunamadı.' }}
          />
        </>
      )}
    </>
  );
}

function PaymentTypesTab() {
  const { companyId } = useCompanyScope();
  const state = useRun(previousMonthRange());
  const query = useReportQuery('payment-types', state.applied, (filters, signal) =>
    fetchReport(
      '/report/finance/payment-types',
      { company_id: companyId, start_date: filters.start, end_date: filters.end },
      signal,
    ),
  );
  const { results: rows, summary } = summarised<PaymentTypeRow>(query.data);
  const columns: TableColumn<PaymentTypeRow>[] = [
    column.custom<PaymentTypeRow>('payment_type', 'Ödeme Tipi', {
      render: (row) => <Badge tone="primary">{row.payment_type || 'Belirtilmemiş'}</Badge>,
    }),
    column.custom<PaymentTypeRow>('payment_count', 'Ödeme Sayısı', {
      align: 'end',
      render: (row) => row.payment_count ?? 0,
    }),
    column.custom<PaymentTypeRow>('total_amount', 'Toplam Tutar', {
      align: 'end',
      render: (row) => <span className="font-bold">{tl(row.total_amount)}</span>,
    }),
    column.custom<PaymentTypeRow>('percentage', 'Yüzde', {
      width: 100,
      render: (row) => <Badge tone="neutral">{percentText(row.percentage)}</Badge>,
    }),
  ];
  return (
    <>
      <FilterForm
        onSubmit={() =>
          !state.draft.start || !state.draft.end ? void toast.error(DATES_MISSING) : state.run()
        }
        actions={<Excel rows={rows} workbook={() => paymentTypesWorkbook(rows)} />}
      >
        <DateFilters
          prefix="payment-types"
          value={{ start_date: state.draft.start, end_date: state.draft.end }}
          onChange={(next) => state.setDraft({ start: next.start_date, end: next.end_date })}
        />
      </FilterForm>
      {state.applied === null ? (
        <Notice>
          Ödeme tipi raporunu görüntülemek için tarih aralığı seçip &quot;Filtrele&quot; butonuna tıklayın.
        </Notice>
      ) : (
        <>
          {summary ? (
            <div className="mb-4 grid gap-3 sm:grid-cols-2">
              <Stat label="Toplam Ödeme Sayısı" value={Number(summary.totalPayments ?? 0)} />
              <Stat label="Toplam Tutar" value={tl(summary.totalAmount)} />
            </div>
          ) : null}
          <DataTable<PaymentTypeRow>
            columns={columns}
            data={rows}
            isLoading={query.isLoading}
            isFetching={query.isFetching}
            error={query.error}
            onRetry={() => void query.refetch()}
            noun="ödeme tipi"
            label="Ödeme Tipleri"
            empty={{ message: 'Sonuç bulunamadı.' }}
          />
        </>
      )}
    </>
  );
}

/** The report's tabs in order; a tab's view learns whether it is the one shown. */
const TABS: readonly { value: string; label: string; View: (props: { active: boolean }) => ReactNode }[] = [
  { value: 'general', label: 'Genel Rapor', View: GeneralTab },
  { value: 'by-date', label: 'Tarih Aralığına Göre', View: ByDateTab },
  { value: 'class-branch', label: 'Sınıf/Şube Özeti', View: ClassBranchTab },
  { value: 'debtors', label: 'Borçlu Öğrenciler', View: DebtorsTab },
  { value: 'monthly', label: 'Aylık Tahsilat', View: MonthlyTab },
  { value: 'payment-types', label: 'Ödeme Tipleri', View: PaymentTypesTab },
];

/** The six views of the institution's collections, each with its own filters and export. */
export default function FinanceReportPage() {
  const [tab, setTab] = useState<string>('general');
  // Warm the period, class and branch pickers.
  useClassLookup('periods');
  useClassLookup('classes');
  useClassLookup('classBranches');
  // Each tab stays mounted so that it keeps its filters and its last report.
  const hidden = 'data-[state=inactive]:hidden';
  return (
    <>
      <PageHeader title="Finans Raporu" />
      <div className="p-4">
        <Tabs value={tab} onValueChange={setTab}>
          <TabsList>
            {TABS.map(({ value, label }) => (
              <TabsTrigger key={value} value={value}>
                {label}
              </TabsTrigger>
            ))}
          </TabsList>
          {TABS.map(({ value, View }) => (
            <TabsContent key={value} value={value} forceMount className={hidden}>
              <View active={tab === value} />
            </TabsContent>
          ))}
        </Tabs>
      </div>
    </>
  );
}
