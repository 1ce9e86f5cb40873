import { useQuery } from '@tanstack/react-query';
import { useMemo, useState } from 'react';
import { Link, useNavigate, useParams } from 'react-router';
import { serviceMessage, toast } from '@shell/api';
import { useConfirm } from '@shell/dialogs';
import { exportWorkbook } from '@shell/export';
import { formatDateAs, formatNumber } from '@shell/format';
import { PageHeader } from '@shell/frame';
import { useCompanyScope } from '@shell/session';
import { LoadError, Pager } from '@shell/table';
import {
  Alert,
  Button,
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuTrigger,
  Input,
  Spinner,
} from '@shell/ui';
import { studentLookupOptions } from '@modules/applications';
import {
  awaitsMatching,
  nextSort,
  publishState,
  PUBLISH_EFFECT,
  readQuality,
  resultsWorkbook,
  scoreSheets,
  sortSheets,
  type ExamSheet,
  type ScoredSheet,
  type SortKey,
  type SortState,
} from '../api/exam-results';
import { resultListOptions, useResultCalls } from '../api/exam-results-query';
import { ReadQualityCard } from '../components/read-quality-card';
import { GroupAverages } from '../components/group-averages';
import { BookletBadge, MatchState, type KnownStudent } from '../components/sheet-badges';
import { UnmatchedTable } from '../components/unmatched-table';

const PAGE_SIZE = 10;
const REPORT = '/general-exam/optical/exam-detail/report/';
const EXAMS = '/general-exam/optical/exams';
const two = (value: number | null | undefined) => formatNumber(value ?? 0, { min: 2, max: 2 });

function SortHeader({
  label,
  column,
  sort,
  onSort,
}: {
  label: string;
  column: SortKey;
  sort: SortState;
  onSort: (key: SortKey) => void;
}) {
  const active = sort.key === column;
  return (
    <th
      className="p-2 text-left"
      aria-sort={active ? (sort.direction === 'asc' ? 'ascending' : 'descending') : 'none'}
    >
      <button type="button" className="font-semibold hover:underline" onClick={() => onSort(column)}>
        {label} {active ? (sort.direction === 'asc' ? '▲' : '▼') : ''}
      </button>
    </th>
  );
}

function RankedTable({
  rows,
  students,
}: {
  rows: readonly ScoredSheet[];
  students: ReadonlyMap<number, KnownStudent>;
}) {
  const [sort, setSort] = useState<SortState>({ key: 'rank', direction: 'asc' });
  const [page, setPage] = useState(1);
  const sorted = useMemo(() => sortSheets(rows, sort), [rows, sort]);
  const pages = Math.max(1, Math.ceil(sorted.length / PAGE_SIZE));
  const current = Math.min(page, pages);
  const shown = sorted.slice((current - 1) * PAGE_SIZE, current * PAGE_SIZE);
  return (
    <div className="flex flex-col gap-2">
      <div
        className="overflow-x-auto rounded-md border border-app-border"
        role="region"
        tabIndex={0}
        aria-label="Sınav sonuçları"
      >
        <table className="w-full text-sm">
          <thead>
            <tr>
              <SortHeader
                label="Sıralama"
                column="rank"
                sort={sort}
                onSort={(k) => setSort(nextSort(sort, k))}
              />
              <th className="p-2 text-left">Eşleşme Durumu</th>
              <th className="p-2 text-left">Sınıf / Şube Sırası</th>
              <SortHeader
                label="Toplam Net"
                column="net"
                sort={sort}
                onSort={(k) => setSort(nextSort(sort, k))}
              />
              <SortHeader
                label="Puan"
                column="score"
                sort={sort}
                onSort={(k) => setSort(nextSort(sort, k))}
              />
              <th className="p-2 text-left">Sınav Okunma Tarihi</th>
              <th className="p-2 text-left">İşlemler</th>
            </tr>
          </thead>
          <tbody>
            {shown.length === 0 && (
              <tr>
                <td colSpan={7} className="p-3 text-center text-app-muted">
                  Herhangi bir sınav sonuç detayı bulunamadı.
                </td>
              </tr>
            )}
            {shown.map((row, i) => (
              <tr key={row.sheet.id} className="border-t border-app-border">
                <td className="p-2 whitespace-nowrap">
                  {(current - 1) * PAGE_SIZE + i + 1}.
                  <BookletBadge scored={row.scored} />
                </td>
                <td className="p-2">
                  <MatchState sheet={row.sheet} waiting={awaitsMatching(row.sheet)} students={students} />
                </td>
                <td className="p-2 text-app-muted">
                  {row.sheet.class_rank ? `${row.sheet.class_rank}.` : '—'} /{' '}
                  {row.sheet.branch_rank ? `${row.sheet.branch_rank}.` : '—'}
                </td>
                <td className="p-2">{two(row.sheet.net_score)}</td>
                <td className="p-2">{two(row.score)}</td>
                <td className="p-2">
                  {row.sheet.created_at ? formatDateAs(row.sheet.created_at, 'dateTime') : ''}
                </td>
                <td className="p-2">
                  <Link className="underline" to={`${REPORT}${row.sheet.id}`}>
                    Sınav Raporu
                  </Link>
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>
      {pages > 1 && <Pager page={current} count={pages} onChange={setPage} />}
    </div>
  );
}

export default function ExamResultsPage() {
  const { id } = useParams();
  const examId = /^\d+$/.test(id ?? '') ? Number(id) : null;
  const navigate = useNavigate();
  if (examId === null)
    return (
      <Alert tone="warning" title="Sınav Detayları">
        Bir sorun oluştu. Sınav detaylarına ulaşmak için{' '}
        <button type="button" className="underline" onClick={() => navigate(EXAMS, { replace: true })}>
          tıklayınız.
        </button>
      </Alert>
    );
  return <ExamResults examId={examId} />;
}

function ExamResults({ examId }: { examId: number }) {
  const { companyId } = useCompanyScope();
  const navigate = useNavigate();
  const confirm = useConfirm();
  const [draft, setDraft] = useState('');
  const [name, setName] = useState('');
  const query = useQuery(resultListOptions(companyId, examId, name));
  const lookup = useQuery(studentLookupOptions(companyId, 1, 1500));
  const calls = useResultCalls(companyId);
  const students = useMemo<KnownStudent[]>(
    () => (lookup.data ?? []).map((r) => ({ id: Number(r.id), name_lastname: r.name_lastname ?? '' })),
    [lookup.data],
  );
  const byId = useMemo(() => new Map(students.map((s) => [s.id, s])), [students]);
  const sheets = useMemo(() => query.data?.results ?? [], [query.data]);
  const rows = useMemo(() => scoreSheets(sheets), [sheets]);
  const blanks = query.data?.blanks ?? [];
  const unmatched = blanks.flat();
  const quality = readQuality(rows, blanks.length);
  const state = publishState(sheets);

  const reload = () => void query.refetch();
  const askMatch = (sheet: ExamSheet, student: KnownStudent) =>
    void confirm({
      title: 'Öğrenci Eşleştir',
      message: (
        <>
          <p>
            Sınav sonucu <strong>{student.name_lastname}</strong> ile eşleştirilecek.
          </p>
          <p>Bu eşleştirme sonucu seçilen öğrencinin velisine açar.</p>
          <p>Devam etmek istiyor musunuz?</p>
        </>
      ),
      confirmLabel: 'Eşleştir',
      tone: 'primary',
      onConfirm: () =>
        calls.match.mutateAsync({ resultId: sheet.id, studentId: student.id, source: 'registration' }).then(
          () => {
            toast.success('Öğrenci eşleştirildi.');
            reload();
          },
          (error: unknown) => {
            toast.error(serviceMessage(error, 'Eşleştirme yapılamadı.'));
            throw error;
          },
        ),
    });
  const askPublish = () =>
    void confirm({
      title: 'Sınav Yayınla',
      message: (
        <>
          <p>Sınavı yayın durumunu değiştirmek istiyor musunuz?</p>
          <p>{PUBLISH_EFFECT[state]}</p>
        </>
      ),
      confirmLabel: 'Yayınla',
      tone: 'primary',
      onConfirm: () =>
        calls.publish.mutateAsync(examId).then((answer) => {
          toast.success(
            answer.is_published === false ? 'Sınav yayından kaldırıldı.' : 'Sınav başarıyla yayınlandı.',
          );
          reload();
        }),
    });
  const exportExcel = () => {
    if (rows.length === 0) return;
    exportWorkbook(resultsWorkbook(rows)).catch((error: unknown) =>
      toast.error(error instanceof Error && error.message ? error.message : 'Bir hata oluştu'),
    );
  };

  return (
    <>
      <PageHeader
        actions={
          <DropdownMenu>
            <DropdownMenuTrigger asChild>
              <Button variant="outline">İşlemler</Button>
            </DropdownMenuTrigger>
            <DropdownMenuContent align="end">
              <DropdownMenuItem onSelect={askPublish}>
                {state === 'all' ? 'Yayından Kaldır' : 'Yayınla'}
              </DropdownMenuItem>
              <DropdownMenuItem onSelect={exportExcel}>Excel İndir</DropdownMenuItem>
              <DropdownMenuItem
                onSelect={() => navigate(`/general-exam/optical/answer-key-and-achievement-edit/${examId}`)}
              >
                Cevap Anahtarlarını ve Kazanım
              </DropdownMenuItem>
            </DropdownMenuContent>
          </DropdownMenu>
        }
      />
      <div className="flex flex-col gap-4">
        <form
          className="flex flex-wrap items-end gap-2"
          onSubmit={(event) => {
            event.preventDefault();
            setName(draft.trim());
          }}
        >
          <label className="flex flex-col gap-1 text-sm">
            Adı Soyadı
            <Input value={draft} onChange={(e) => setDraft(e.target.value)} className="w-64" />
          </label>
          <Button type="submit" variant="secondary">
            Filtrele
          </Button>
          {query.isFetching && <Spinner aria-label="Yükleniyor" />}
        </form>
        {query.isError && !query.data ? (
          <LoadError onRetry={reload} />
        ) : query.isLoading ? (
          <div className="h-40 animate-pulse rounded-md bg-app-muted/20" />
        ) : (
          <>
            {rows.length > 0 && <ReadQualityCard quality={quality} />}
            {rows.length > 0 && query.data && <GroupAverages averages={query.data.averages} />}
            <RankedTable rows={rows} students={byId} />
            <UnmatchedTable
              sheets={unmatched}
              students={students}
              busy={calls.match.isPending}
              onMatch={askMatch}
            />
          </>
        )}
      </div>
    </>
  );
}
