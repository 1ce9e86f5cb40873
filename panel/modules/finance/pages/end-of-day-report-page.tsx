import { useState, type ReactNode } from 'react';
import { formatDateAs, formatMoney } from '@shell/format';
import { PageHeader } from '@shell/frame';
import { PrintArea, PrintTable, useInstitutionPrintInfo, usePrintArea } from '@shell/platform/print-area';
import { column, DataTable, type TableColumn } from '@shell/table';
import { Button, Card, CardContent, Field, DateField } from '@shell/ui';
import { turkishDateTime, turkishToday } from '@modules/income-expenses';
import {
  grandTotal,
  rangeError,
  type AccountFigures,
  type BankReportRow,
  type CashReportRow,
  type EndOfDayReport,
  type ReportEntry,
} from '../api/end-of-day-report';
import { useEndOfDayReport } from '../api/end-of-day-report-calls';

interface Range {
  start: string;
  end: string;
}

const money = (value: unknown) => formatMoney(value);
const figures = (row: { cash_infos?: AccountFigures[]; bank_infos?: AccountFigures[] }) =>
  (row.cash_infos ?? row.bank_infos ?? [])[0];

function entryColumns(kind: 'Gelir' | 'Gider'): TableColumn<ReportEntry>[] {
  return [
    column.text<ReportEntry>('type', `${kind} Tipi`),
    column.text<ReportEntry>('description', 'Açıklama'),
    column.text<ReportEntry>('method', `${kind} Hedefi`),
    column.custom<ReportEntry>('price', 'Tutar', {
      align: 'end',
      width: 140,
      render: (row) => <strong>{money(row.price)}</strong>,
    }),
    column.custom<ReportEntry>('transaction_date', 'İşlem Tarihi', {
      width: 160,
      // Entries carry an instant (shown in Turkish time), payments and movements a calendar day.
      render: (row) =>
        row.transaction_date && row.transaction_date.length === 10
          ? formatDateAs(row.transaction_date, 'date')
          : turkishDateTime(row.transaction_date),
    }),
    column.date<ReportEntry>('expiration_date', 'Vade Tarihi'),
  ];
}

function accountColumns<T extends CashReportRow | BankReportRow>(kind: 'Kasa' | 'Banka', nameKey: string) {
  return [
    column.text<T>('unique_id', `${kind} ID`, { width: 100 }),
    column.text<T>(nameKey, `${kind} Adı`),
    column.custom<T>('income', `${kind} Gelir`, {
      align: 'end',
      render: (row) => money(figures(row)?.income),
    }),
    column.custom<T>('expense', `${kind} Gider`, {
      align: 'end',
      render: (row) => money(figures(row)?.expense),
    }),
    column.custom<T>('balance', `${kind} Bakiye`, {
      align: 'end',
      render: (row) => <strong>{money(figures(row)?.balance)}</strong>,
    }),
  ];
}

interface Section {
  title: string;
  empty: string;
  columns: TableColumn<never>[];
  rows: readonly unknown[];
}

function sections(report: EndOfDayReport): Section[] {
  return [
    {
      title: 'Gelirler',
      empty: 'Gelir bilgisi bulunmuyor',
      columns: entryColumns('Gelir'),
      rows: report.incomeReport ?? [],
    },
    {
      title: 'Giderler',
      empty: 'Gider bilgisi bulunmuyor',
      columns: entryColumns('Gider'),
      rows: report.expenseReport ?? [],
    },
    {
      title: 'Kasalar',
      empty: 'Kasa bilgisi bulunmuyor',
      columns: accountColumns<CashReportRow>('Kasa', 'name'),
      rows: report.cashesReport ?? [],
    },
    {
      title: 'Banka Hesapları',
      empty: 'Banka bilgisi bulunmuyor',
      columns: accountColumns<BankReportRow>('Banka', 'account_name'),
      rows: report.banksReport ?? [],
    },
  ] as unknown as Section[];
}

function TotalLines({ report, range }: { report: EndOfDayReport; range: Range }) {
  const span = `(${formatDateAs(range.start, 'date')} / ${formatDateAs(range.end, 'date')})`;
  const total = grandTotal(report);
  const line = (label: ReactNode, value: unknown) => (
    <p className="text-right text-sm">
      {label}{' '}
      <span className="tabular-nums">{value === null || value === undefined ? '' : money(value)}</span>
    </p>
  );
  return (
    <div className="mt-4 space-y-1" data-testid="report-totals">
      {line(
        <>
          {span}
          <strong> - Gün Sonu Toplam Gelir :</strong>
        </>,
        report.totalIncome,
      )}
      {line(
        <>
          {span}
          <strong> - Gün Sonu Toplam Gider :</strong>
        </>,
        report.totalExpense,
      )}
      {line(<strong>Kasa Toplam Bakiye:</strong>, report.totalCashBalance)}
      {line(<strong>Banka Toplam Bakiye:</strong>, report.totalBankBalance)}
      {line(<strong>Genel Toplam:</strong>, total)}
    </div>
  );
}

function ReportPrintout({ report, range }: { report: EndOfDayReport; range: Range }) {
  const { name } = useInstitutionPrintInfo();
  return (
    <>
      {name ? <h2 className="text-center text-base font-semibold">{name}</h2> : null}
      <h2 className="text-center text-base font-semibold">Gün Sonu Raporu</h2>
      <h1 className="mb-4 text-center text-xl font-bold">
        {formatDateAs(range.start, 'dateLong')} - {formatDateAs(range.end, 'dateLong')}
      </h1>
      {sections(report).map((section) => (
        <section key={section.title} className="mb-4 [break-inside:avoid]">
          <h3 className="mb-1 font-semibold">{section.title}</h3>
          {section.rows.length ? (
            <PrintTable
              columns={section.columns.map((c) => ({
                key: c.id,
                header: c.header,
                cell: (row: unknown, index: number) => c.cell(row as never, index),
                align: c.align === 'end' ? 'right' : 'left',
              }))}
              rows={section.rows}
            />
          ) : (
            <table className="mb-4 w-full border-collapse text-xs">
              <tbody>
                <tr>
                  <td className="border border-zinc-300 px-2 py-1 text-center">{section.empty}</td>
                </tr>
              </tbody>
            </table>
          )}
        </section>
      ))}
      <TotalLines report={report} range={range} />
    </>
  );
}

/** The end-of-day report over a range: incomes, expenses and each register's and bank account's standing. */
export default function EndOfDayReportPage() {
  const { name } = useInstitutionPrintInfo();
  const [draft, setDraft] = useState<Range>(() => ({ start: turkishToday(), end: turkishToday() }));
  const [touched, setTouched] = useState({ start: false, end: false });
  const [submitted, setSubmitted] = useState(false);
  const [shown, setShown] = useState<{ report: EndOfDayReport | null; range: Range } | null>(null);
  const { ref, print } = usePrintArea({ documentTitle: 'Gün Sonu Raporu' });
  const request = useEndOfDayReport((report, range) => setShown({ report, range }));

  const show = (key: 'start' | 'end') => submitted || touched[key];
  const startError = show('start') && !draft.start ? 'Tarih seçin.' : null;
  const endError = show('end') ? (!draft.end ? 'Tarih seçin.' : rangeError(draft.start, draft.end)) : null;

  const submit = () => {
    setSubmitted(true);
    if (request.isPending) return;
    if (!draft.start || !draft.end || rangeError(draft.start, draft.end)) return;
    request.mutate({ ...draft });
  };

  const report = shown?.report ?? null;
  return (
    <>
      <PageHeader title="Gün Sonu Raporu" />
      <div className="space-y-4 p-4">
        <Card>
          <CardContent className="p-4">
            <form
              className="flex flex-wrap items-end gap-4"
              noValidate
              onSubmit={(event) => {
                event.preventDefault();
                submit();
              }}
            >
              <Field label="Başlangıç Tarih:" error={startError ?? undefined}>
                <DateField
                  aria-label="Başlangıç Tarih"
                  value={draft.start}
                  onBlur={() => setTouched((t) => ({ ...t, start: true }))}
                  onValueChange={(value) => setDraft((d) => ({ ...d, start: value }))}
                />
              </Field>
              <Field label="Bitiş Tarih:" error={endError ?? undefined}>
                <DateField
                  aria-label="Bitiş Tarih"
                  value={draft.end}
                  onBlur={() => setTouched((t) => ({ ...t, end: true }))}
                  onValueChange={(value) => setDraft((d) => ({ ...d, end: value }))}
                />
              </Field>
              <Button type="submit" disabled={request.isPending} aria-busy={request.isPending}>
                Rapor Al
              </Button>
            </form>
          </CardContent>
        </Card>
        {shown && report ? (
          <Card role="region" aria-label="Rapor">
            <CardContent className="space-y-4 p-4">
              <div className="flex items-center justify-between">
                <h2 className="text-lg font-semibold">Rapor</h2>
                <Button variant="outline" onClick={() => print()}>
                  Yazdır
                </Button>
              </div>
              <div className="text-center">
                {name ? <div className="font-semibold">{name}</div> : null}
                <div>Gün Sonu Raporu</div>
                <div>
                  {formatDateAs(shown.range.start, 'dateLong')} - {formatDateAs(shown.range.end, 'dateLong')}
                </div>
              </div>
              {sections(report).map((section) => (
                <DataTable<never>
                  key={section.title}
                  title={section.title}
                  label={section.title}
                  columns={section.columns}
                  data={section.rows as never[]}
                  pageSizes={false}
                  empty={{ message: section.empty }}
                />
              ))}
              <TotalLines report={report} range={shown.range} />
            </CardContent>
          </Card>
        ) : null}
        {shown && report ? (
          <PrintArea ref={ref}>
            <ReportPrintout report={report} range={shown.range} />
          </PrintArea>
        ) : null}
      </div>
    </>
  );
}
