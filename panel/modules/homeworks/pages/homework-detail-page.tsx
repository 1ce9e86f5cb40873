import { Link, useParams } from 'react-router';
import { formatDate, formatDateTime } from '@shell/format';
import { PageHeader } from '@shell/frame';
import { usePermission } from '@shell/permissions';
import { EMPTY_MESSAGE, LoadError } from '@shell/table';
import {
  Badge,
  Button,
  buttonClasses,
  Card,
  CardContent,
  CardHeader,
  CardTitle,
  EmptyState,
  Sheet,
  SheetContent,
  SheetTrigger,
  Spinner,
} from '@shell/ui';
import { safeHomeworkHtml } from '../api/homework-html';
import { deadlineDisplay, evaluateRoute, participationBadge } from '../api/homework-rules';
import { useHomeworkDetail } from '../api/homeworks';
import type { SentWork } from '../api/types';

function DocumentLinks({ addresses }: { addresses: readonly string[] | null | undefined }) {
  if (!addresses || addresses.length === 0) return <Badge tone="danger">Doküman yok</Badge>;
  return (
    <span className="flex flex-wrap gap-1">
      {addresses.map((address, index) => (
        <a key={address} href={address} target="_blank" rel="noopener noreferrer">
          <Badge tone="primary">{index + 1}. Doküman</Badge>
        </a>
      ))}
    </span>
  );
}

function SentWorkTable({ sent }: { sent: readonly SentWork[] }) {
  if (sent.length === 0) return <EmptyState title={EMPTY_MESSAGE} />;
  return (
    <table className="w-full text-sm" aria-label="Gönderilen Ödevler">
      <thead className="text-left">
        <tr>
          <th className="p-2">Öğrenci ID</th>
          <th className="p-2">Öğrenci Adı ve Soyadı</th>
          <th className="p-2">Gönderim Tarihi</th>
          <th className="p-2">Doküman</th>
        </tr>
      </thead>
      <tbody>
        {sent.map((work) => (
          <tr key={work.id} className="border-t border-app-border">
            <td className="p-2">{work.user_info?.unique_id ?? work.user_info?.id ?? '-'}</td>
            <td className="p-2">{work.user_info?.name_lastname ?? '-'}</td>
            <td className="p-2">{formatDateTime(work.updated_at)}</td>
            <td className="p-2">
              <DocumentLinks addresses={work.documents} />
            </td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}

function Figure({ label, value }: { label: string; value: string }) {
  return (
    <Card>
      <CardContent className="p-3">
        <p className="text-xs text-app-muted">{label}</p>
        <p className="text-lg font-semibold">{value}</p>
      </CardContent>
    </Card>
  );
}

/** One homework: its figures, description, documents and the work students sent. */
export default function HomeworkDetailPage() {
  const { id } = useParams();
  const query = useHomeworkDetail(id);
  const canEvaluate = usePermission('ROLE_HOMEWORKS_EVALUATION_EDIT');

  if (query.isPending) return <Spinner label="Yükleniyor" />;
  if (query.isError) return <LoadError onRetry={() => void query.refetch()} />;
  const { homework, sent } = query.data;
  if (!homework) return <EmptyState title={EMPTY_MESSAGE} />;

  const deadline = deadlineDisplay(homework.homework_time);
  const documents = homework.documents ?? [];
  return (
    <div className="flex flex-col gap-4">
      <PageHeader
        title={`${homework.id} nolu ödev`}
        titleElement={
          <span className="flex flex-wrap items-center gap-2">
            {homework.id} nolu ödev
            {homework.is_evaluated ? (
              <Badge tone="success">Değerlendirildi.</Badge>
            ) : (
              <Badge>Değerlendirme Tamamlanmadı.</Badge>
            )}
          </span>
        }
        actions={
          !homework.is_evaluated && canEvaluate ? (
            <Link className={buttonClasses()} to={evaluateRoute(homework)}>
              Değerlendir
            </Link>
          ) : null
        }
      />
      <dl className="flex flex-wrap gap-x-6 gap-y-1 text-sm">
        {(
          [
            ['Ders', homework.lessons?.name ?? '-'],
            ['Sınıf', homework.classes?.name ?? '-'],
            ['Şube', homework.classes_branch?.name ?? '-'],
            ['Ödev No', String(homework.id)],
          ] as const
        ).map(([label, value]) => (
          <div key={label} className="flex gap-1">
            <dt className="text-app-muted">{label}:</dt>
            <dd>{value}</dd>
          </div>
        ))}
      </dl>
      <div className="grid gap-3 sm:grid-cols-2 lg:grid-cols-4">
        <Figure label="Başlama Tarihi" value={formatDate(homework.created_at)} />
        <Figure label="Sona Erme Tarihi" value={formatDate(homework.homework_time)} />
        <Figure label={deadline?.label ?? 'Kalan süre'} value={deadline?.text ?? '-'} />
        <Figure label="Katılım Yüzde" value={participationBadge(homework.join_percentage).text} />
      </div>
      <Card>
        <CardHeader>
          <CardTitle>Ödev Detayları</CardTitle>
        </CardHeader>
        <CardContent className="flex flex-col gap-3">
          <div
            className="prose max-w-none text-sm"
            dangerouslySetInnerHTML={{ __html: safeHomeworkHtml(homework.homework_details) }}
          />
          <div className="flex flex-wrap gap-2">
            <Sheet>
              <SheetTrigger asChild>
                <Button variant="secondary">Gönderilen Ödevler ({sent.length})</Button>
              </SheetTrigger>
              <SheetContent title="Gönderilen Ödevler" className="max-w-2xl">
                <SentWorkTable sent={sent} />
              </SheetContent>
            </Sheet>
            <Sheet>
              <SheetTrigger asChild>
                <Button variant="secondary">Dokümanlar ({documents.length})</Button>
              </SheetTrigger>
              <SheetContent title="Ödev Dokümanları">
                <DocumentLinks addresses={documents} />
              </SheetContent>
            </Sheet>
          </div>
        </CardContent>
      </Card>
    </div>
  );
}
