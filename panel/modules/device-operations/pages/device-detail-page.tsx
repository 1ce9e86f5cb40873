import { useCallback, useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { useLocation, useParams } from 'react-router';
import { toast } from '@shell/api';
import { fileNameStamp } from '@shell/format';
import { PageHeader } from '@shell/frame';
import { useListParams } from '@shell/lists';
import { platform } from '@shell/platform';
import { useCompanyScope } from '@shell/session';
import { DataTable, column, type TableColumn } from '@shell/table';
import {
  Badge,
  Button,
  Dialog,
  DialogContent,
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuTrigger,
  Field,
  Tabs,
  TabsList,
  TabsTrigger,
  cn,
  useTabPanels,
  DateField,
} from '@shell/ui';
import { useConfirm } from '@shell/dialogs';
import { LookupSelect } from '@modules/applications';
import {
  peopleQuery,
  detailedReport,
  historyName,
  historyQuery,
  productIdOf,
  runDeviceCommand,
  type DefinitionState,
  type DeviceAnswer,
  type HistoryRecord,
  type PersonTab,
  EMPTY_FORM,
  UNKNOWN_DEVICE,
} from '../api/devices';
import { CardDefinition, reportDeviceFailure } from '../components/card-definition';

const XLSX_MIME = 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet';

interface HistoryFilters extends Record<string, unknown> {
  page: number;
  limit: number;
  person: number | '' | undefined;
  start: string;
  end: string;
}

const DEFAULTS: HistoryFilters = { page: 1, limit: 10, person: '', start: '', end: '' };

const COLUMNS: TableColumn<HistoryRecord>[] = [
  column.text<HistoryRecord>('name', 'Adı Soyadı', { value: historyName }),
  column.text<HistoryRecord>('serial', 'Kart Seri Numarası', { value: (row) => row.card_info?.unique_key }),
  column.text<HistoryRecord>('card_type', 'Kart Tipi', { value: (row) => row.card_info?.purpose_of_usage }),
  column.dateTime<HistoryRecord>('created_at', 'Kart Okutma Tarihi', { align: 'end' }),
];

export function reportRangeError(start: string, end: string): string | null {
  if (start === '' || end === '') return 'Lütfen başlangıç ve bitiş tarihlerini seçin';
  if (start > end) return 'Başlangıç tarihi bitiş tarihinden sonra olamaz';
  return null;
}

function HistoryTab({
  tab,
  companyId,
  id,
  chipId,
}: {
  tab: PersonTab;
  companyId: unknown;
  id: string;
  chipId: string;
}) {
  const list = useListParams<HistoryFilters>({ defaults: DEFAULTS, apply: 'auto' });
  const applied = list.applied ?? DEFAULTS;
  const params = { page: applied.page, limit: applied.limit, person: applied.person };
  const query = useQuery(historyQuery(companyId, id, chipId, tab, params));
  const people = useQuery(peopleQuery(companyId, tab));
  const [downloading, setDownloading] = useState(false);
  const students = tab === 'students';

  const download = async () => {
    const refused = reportRangeError(list.draft.start, list.draft.end);
    if (refused) {
      toast.error(refused);
      return;
    }
    setDownloading(true);
    try {
      const person =
        list.draft.person === '' || list.draft.person === undefined ? undefined : list.draft.person;
      const data = await detailedReport(companyId, {
        chip_id: chipId,
        start_date: list.draft.start,
        end_date: list.draft.end,
        ...(person === undefined
          ? {}
          : students
            ? { registration_id: person }
            : { registration_employee_id: person }),
      });
      await platform.saveFile({
        data,
        filename: `device-detailed-report-${fileNameStamp()}.xlsx`,
        mime: XLSX_MIME,
      });
      toast.success('Rapor başarıyla indirildi!');
    } catch (failure) {
      reportDeviceFailure(failure);
    } finally {
      setDownloading(false);
    }
  };

  return (
    <DataTable<HistoryRecord>
      label={students ? 'Öğrenci Kart Geçmişi' : 'Personel Kart Geçmişi'}
      columns={COLUMNS}
      data={query.data}
      list={list}
      isLoading={query.isLoading}
      isFetching={query.isFetching}
      error={query.error}
      onRetry={() => void query.refetch()}
      noun="kayıt"
      rowId={(row, index) => String(row.id ?? index)}
      toolbar={
        <Button variant="outline" disabled={downloading} onClick={() => void download()}>
          {downloading ? 'İndiriliyor...' : 'Excel Raporu'}
        </Button>
      }
      filters={
        <div className="flex flex-wrap items-end gap-4 p-4">
          <Field label={students ? 'Öğrenci Seçin' : 'Personel Seçin'}>
            <LookupSelect
              value={list.draft.person}
              onValueChange={(value) => list.patch({ person: value, page: 1 })}
              options={(people.data ?? []).map((p) => ({ value: p.id, label: p.name_lastname }))}
              placeholder={students ? 'Öğrenci adı seçin' : 'Personel adı seçin'}
              emptyText="Kişi bulunamadı"
              withDash
              loading={people.isLoading}
            />
          </Field>
          <Field label="Başlangıç">
            <DateField value={list.draft.start} onValueChange={(value) => list.set('start', value)} />
          </Field>
          <Field label="Bitiş">
            <DateField value={list.draft.end} onValueChange={(value) => list.set('end', value)} />
          </Field>
        </div>
      }
    />
  );
}

function TabCount({
  companyId,
  id,
  chipId,
  tab,
}: {
  companyId: unknown;
  id: string;
  chipId: string;
  tab: PersonTab;
}) {
  // The first page of the tab with no person chosen: its count is the badge.
  const query = useQuery(historyQuery(companyId, id, chipId, tab, { page: 1, limit: 10, person: '' }));
  return <Badge tone="primary">{query.data?.totalResults ?? 0}</Badge>;
}

interface Progress {
  running: boolean;
  answer?: DeviceAnswer;
}

/** "Cihaz Detayı": the device's reading history, its report, card definition and maintenance commands. */
export default function DeviceDetailPage() {
  const { companyId } = useCompanyScope();
  const params = useParams();
  const location = useLocation();
  const confirm = useConfirm();
  const id = params.id ?? '';
  const chipId = params.chip_id ?? '';
  const name = (location.state as { name?: string } | null)?.name;
  const [tab, setTab] = useState<PersonTab>('students');
  const tabPanels = useTabPanels();
  const [definition, setDefinition] = useState<DefinitionState>({ phase: 'closed' });
  const [progress, setProgress] = useState<Progress | null>(null);
  const onDefinition = useCallback((next: DefinitionState) => setDefinition(next), []);

  const productId = productIdOf(id);
  const command = async (action: 'restart' | 'reset-internet', success: string) => {
    if (productId === null) {
      toast.error(UNKNOWN_DEVICE);
      return;
    }
    try {
      const answer = await runDeviceCommand(companyId, productId, action);
      if (answer.status === 'ERROR') toast.error(answer.message);
      else toast.success(success);
    } catch (failure) {
      reportDeviceFailure(failure);
    }
  };

  const update = async () => {
    const confirmed = await confirm({
      title: 'Cihaz Yazılımını Güncelle',
      message:
        'Burada yapacağınız işlem geri alınamayacaktır. Yapılan güncelleme cihazın daha optimize çalışmasına olanak tanır.',
      confirmLabel: 'Güncelle',
      tone: 'primary',
    });
    if (!confirmed) return;
    if (productId === null) {
      toast.error(UNKNOWN_DEVICE);
      return;
    }
    setProgress({ running: true });
    try {
      const answer = await runDeviceCommand(companyId, productId, 'update');
      setProgress({ running: false, answer });
    } catch (failure) {
      setProgress(null);
      reportDeviceFailure(failure);
    }
  };

  const restart = async () => {
    const confirmed = await confirm({
      title: 'Cihaz Yeniden Başlatılacak',
      message: 'Burada yapacağınız işlem ile cihazınız yeniden başlatılacaktır.',
      confirmLabel: 'Yeniden Başlat',
      tone: 'primary',
    });
    if (confirmed) await command('restart', 'Cihazınız yeniden başlatıldı.');
  };

  const reset = async () => {
    const confirmed = await confirm({
      title: 'İnternet Ayarlarınız Sıfırlanacak',
      message:
        'Burada yapacağınız işlem ile cihazınızın internet ayarları sıfırlanacaktır. Cihazınızı tekrar kullanılabilir hale gelmesi için kurulum yapmanız gerekmektedir.',
      confirmLabel: 'Sıfırla',
      tone: 'destructive',
    });
    if (confirmed) await command('reset-internet', 'Cihazınızın internet ayarları sıfırlandı.');
  };

  const failed = progress?.answer?.status === 'ERROR';
  return (
    <>
      <PageHeader
        title={name || 'Cihaz Detayı'}
        back="/device-operations/my-devices"
        actions={
          <DropdownMenu>
            <DropdownMenuTrigger asChild>
              <Button variant="outline">Ayarlar</Button>
            </DropdownMenuTrigger>
            <DropdownMenuContent align="end">
              <DropdownMenuItem onSelect={() => setDefinition({ phase: 'form', form: EMPTY_FORM })}>
                Kart Tanımla
              </DropdownMenuItem>
              <DropdownMenuItem onSelect={() => void update()}>Yazılım Güncelle</DropdownMenuItem>
              <DropdownMenuItem onSelect={() => void restart()}>Yeniden Başlat</DropdownMenuItem>
              <DropdownMenuItem destructive onSelect={() => void reset()}>
                İnternet Ayarlarını Sıfırla
              </DropdownMenuItem>
            </DropdownMenuContent>
          </DropdownMenu>
        }
      />
      <Tabs value={tab} onValueChange={(next) => setTab(next as PersonTab)}>
        <TabsList>
          <TabsTrigger {...tabPanels.tab('students')}>
            Öğrenci Kart Geçmişi <TabCount companyId={companyId} id={id} chipId={chipId} tab="students" />
          </TabsTrigger>
          <TabsTrigger {...tabPanels.tab('employees')}>
            Personel Kart Geçmişi <TabCount companyId={companyId} id={id} chipId={chipId} tab="employees" />
          </TabsTrigger>
        </TabsList>
      </Tabs>
      {/* Both tabs stay mounted, so each keeps its own page, filter and dates. */}
      {(['students', 'employees'] as const).map((each) => (
        <div key={each} className="mt-4" hidden={each !== tab} {...tabPanels.panel(each)}>
          <HistoryTab tab={each} companyId={companyId} id={id} chipId={chipId} />
        </div>
      ))}
      <CardDefinition state={definition} onStateChange={onDefinition} companyId={companyId} productId={id} />
      <Dialog
        open={progress !== null}
        onOpenChange={(next) => !next && !progress?.running && setProgress(null)}
      >
        <DialogContent title="Yazılım Güncelle">
          <div className="flex flex-col gap-3 py-2">
            <div
              role="progressbar"
              aria-valuemin={0}
              aria-valuemax={100}
              aria-valuenow={progress?.running ? 50 : 100}
              className="h-3 w-full overflow-hidden rounded-full bg-zinc-200 dark:bg-zinc-800"
            >
              <div
                className={cn(
                  'h-full rounded-full transition-all',
                  progress?.running ? 'w-1/2 animate-pulse bg-primary-600' : 'w-full',
                  !progress?.running && (failed ? 'bg-red-600' : 'bg-emerald-600'),
                )}
              />
            </div>
            <p role="status">{progress?.running ? 'Güncelleniyor...' : progress?.answer?.message}</p>
          </div>
        </DialogContent>
      </Dialog>
    </>
  );
}
