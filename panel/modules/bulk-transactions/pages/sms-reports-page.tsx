import { useState } from 'react';
import { keepPreviousData, useQuery } from '@tanstack/react-query';
import { toast } from '@shell/api';
import { exportWorkbook, type ExportColumn } from '@shell/export';
import { fileNameStamp } from '@shell/format';
import { PageHeader } from '@shell/frame';
import { useCompanyScope } from '@shell/session';
import { DataTable, column, type TableColumn } from '@shell/table';
import {
  Badge,
  Button,
  Card,
  CardContent,
  CardHeader,
  CardTitle,
  DateTimeField,
  EmptyState,
  Field,
} from '@shell/ui';
import { fetchReports, reportDateText, reportTotals, smsKeys, statusTone, type SmsReport } from '../api/sms';

const two = (n: number) => String(n).padStart(2, '0');

/** The value of a local date-time input for a moment, "yyyy-MM-ddTHH:mm". */
export function localInputValue(date: Date): string {
  return `${date.getFullYear()}-${two(date.getMonth() + 1)}-${two(date.getDate())}T${two(date.getHours())}:${two(
    date.getMinutes(),
  )}`;
}

/**
 * "yyyy-MM-ddTHH:mm" as the services' "yyyy-MM-dd HH:mm:ss". The form picks minutes, so an end bound
 * takes in its whole minute: a package sent at 09:05:30 is found up to "09:05".
 */
export const serviceDateTime = (value: string, bound: 'start' | 'end' = 'start') =>
  `${value.replace('T', ' ')}:${bound === 'end' ? '59' : '00'}`;

export type RangeCheck = { ok: true } | { ok: false; message: string };

export function checkRange(start: string, end: string): RangeCheck {
  if (start === '' || end === '')
    return { ok: false, message: 'Lütfen başlangıç ve bitiş tarihlerini seçin' };
  if (start > end) return { ok: false, message: 'Başlangıç tarihi bitiş tarihinden sonra olamaz' };
  return { ok: true };
}

const EXPORT_COLUMNS: ExportColumn<SmsReport>[] = [
  { header: 'Paket ID', key: 'paketid', width: 15, align: 'center' },
  { header: 'Tarih', key: 'tarih', width: 18, align: 'left', value: (row) => reportDateText(row.tarih) },
  { header: 'Başlık', key: 'baslik', width: 20, align: 'left' },
  { header: 'Toplam SMS', key: 'adet', width: 12, align: 'center' },
  { header: 'Başarılı', key: 'basarili', width: 12, align: 'center' },
  { header: 'Başarısız', key: 'basarisiz', width: 12, align: 'center' },
  { header: 'Kredi', key: 'kredi', width: 10, align: 'center' },
  { header: 'İade', key: 'iade', width: 10, align: 'center' },
  { header: 'Zaman Aşımı', key: 'zamanasimi', width: 12, align: 'center' },
  { header: 'Bekleyen', key: 'bekleyen', width: 12, align: 'center' },
  { header: 'Diğer', key: 'diger', width: 10, align: 'center' },
  { header: 'Durum', key: 'durum', width: 15, align: 'center' },
];

const COLUMNS: TableColumn<SmsReport>[] = [
  column.text<SmsReport>('paketid', 'Paket ID', { width: 120 }),
  column.custom<SmsReport>('tarih', 'Tarih & Saat', {
    width: 150,
    value: (row) => row.tarih,
    render: (row) => (
      <span className="flex flex-col">
        <span>{reportDateText(row.tarih, 'dd.MM.yyyy')}</span>
        <span className="text-xs text-app-muted">{reportDateText(row.tarih, 'HH:mm')}</span>
      </span>
    ),
  }),
  column.text<SmsReport>('baslik', 'Başlık'),
  column.number<SmsReport>('adet', 'Toplam'),
  column.number<SmsReport>('basarili', 'Başarılı'),
  column.number<SmsReport>('basarisiz', 'Başarısız'),
  column.number<SmsReport>('kredi', 'Kredi'),
  column.number<SmsReport>('iade', 'İade'),
  column.badge<SmsReport>('durum', 'Durum', {
    badge: (row) => (row.durum ? { tone: statusTone(row.durum), text: row.durum } : null),
  }),
];

interface Request {
  start: string;
  end: string;
  run: number;
}

function Stat({ label, value }: { label: string; value: string | number }) {
  return (
    <Card>
      <CardContent className="py-3">
        <p className="text-sm text-app-muted">{label}</p>
        <p className="text-xl font-semibold">{value}</p>
      </CardContent>
    </Card>
  );
}

/** "SMS Raporları": delivery reports of the packages sent in a date range. */
export default function SmsReportsPage() {
  const { companyId } = useCompanyScope();
  const [now] = useState(() => new Date());
  const [start, setStart] = useState(() => localInputValue(new Date(now.getTime() - 30 * 86_400_000)));
  const [end, setEnd] = useState(() => localInputValue(now));
  const [request, setRequest] = useState<Request | null>(null);
  const [exporting, setExporting] = useState(false);
  const reports = useQuery({
    queryKey: smsKeys.reports(companyId, request?.start ?? '', request?.end ?? '', request?.run ?? 0),
    queryFn: () =>
      fetchReports(companyId, serviceDateTime(request!.start), serviceDateTime(request!.end, 'end')),
    enabled: request !== null,
    placeholderData: keepPreviousData,
  });
  const max = localInputValue(new Date());
  const current = request !== null && request.start === start && request.end === end;
  const rows = current && reports.data ? reports.data : null;
  const totals = reportTotals(rows ?? []);

  const ask = (startValue: string, endValue: string) => {
    if (reports.isFetching) return;
    const check = checkRange(startValue, endValue);
    if (!check.ok) {
      toast.error(check.message);
      return;
    }
    setRequest((previous) => ({ start: startValue, end: endValue, run: (previous?.run ?? 0) + 1 }));
  };

  const download = async () => {
    if (!rows || rows.length === 0) {
      toast.error('İndirilecek rapor bulunamadı');
      return;
    }
    const fileName = `sms-raporlari-${fileNameStamp()}.xlsx`;
    setExporting(true);
    try {
      await exportWorkbook({ fileName, sheets: [{ name: 'SMS Raporları', columns: EXPORT_COLUMNS, rows }] });
      toast.success(`Excel dosyası "${fileName}" olarak indirildi`);
    } catch {
      toast.error('Excel dosyası oluşturulurken hata oluştu');
    } finally {
      setExporting(false);
    }
  };

  return (
    <>
      <PageHeader description="Toplu SMS gönderimlerinizin detaylı analizi ve istatistikleri" />
      <Card>
        <CardHeader>
          <CardTitle>Rapor Filtreleri</CardTitle>
          <p className="text-sm text-app-muted">
            Belirli bir tarih aralığında SMS gönderimlerinizi filtreleyin
          </p>
        </CardHeader>
        <CardContent>
          <form
            className="flex flex-wrap items-end gap-4"
            onSubmit={(event) => {
              event.preventDefault();
              ask(start, end);
            }}
          >
            <Field label="Başlangıç Tarihi ve Saati">
              <DateTimeField
                max={max.slice(0, 10)}
                value={start}
                onValueChange={setStart}
                timeLabel="Başlangıç Saati"
              />
            </Field>
            <Field label="Bitiş Tarihi ve Saati">
              <DateTimeField
                max={max.slice(0, 10)}
                value={end}
                onValueChange={setEnd}
                timeLabel="Bitiş Saati"
              />
            </Field>
            <Button type="submit" loading={reports.isFetching}>
              Raporları Getir
            </Button>
          </form>
        </CardContent>
      </Card>

      {rows === null ? (
        request === null ? (
          <EmptyState
            title="Raporları görüntülemek için tarih aralığı seçin"
            description={
              'Başlangıç ve bitiş tarihlerini seçtikten sonra "Raporları Getir" butonuna tıklayın.'
            }
          />
        ) : reports.isError && current ? (
          <EmptyState
            title="Bir şeyler ters gitti."
            action={<Button onClick={() => void reports.refetch()}>Tekrar Dene</Button>}
          />
        ) : null
      ) : (
        <>
          <div className="mt-4 grid grid-cols-2 gap-3 md:grid-cols-6" aria-label="İstatistikler">
            <Stat label="Toplam Paket" value={totals.packages} />
            <Stat label="Toplam SMS" value={totals.total} />
            <Stat label="Başarılı" value={totals.succeeded} />
            <Stat label="Başarısız" value={totals.failed} />
            <Stat label="Kullanılan Kredi" value={totals.credit} />
            <Stat label="İade" value={totals.refunded} />
          </div>
          <div className="mt-4">
            <DataTable<SmsReport>
              label="SMS Gönderim Raporları"
              title={
                <span className="flex items-center gap-2">
                  SMS Gönderim Raporları <Badge tone="primary">{rows.length} Kayıt</Badge>
                </span>
              }
              columns={COLUMNS}
              data={rows}
              isFetching={reports.isFetching}
              pageSizes={false}
              rowId={(row, index) => `${String(row.paketid ?? '')}-${index}`}
              empty={{
                message: (
                  <span className="flex flex-col items-center gap-1">
                    <strong>Seçilen tarih aralığında rapor bulunamadı</strong>
                    <span>Farklı bir tarih aralığı seçmeyi deneyin.</span>
                  </span>
                ),
              }}
              toolbar={
                <div className="flex gap-2">
                  <Button
                    variant="outline"
                    disabled={rows.length === 0}
                    loading={exporting}
                    onClick={() => void download()}
                  >
                    Excel İndir
                  </Button>
                  <Button variant="outline" onClick={() => ask(start, end)}>
                    Yenile
                  </Button>
                </div>
              }
            />
          </div>
        </>
      )}
    </>
  );
}
