import { Link, useParams } from 'react-router';
import { formatDateTime } from '@shell/format';
import { PageHeader } from '@shell/frame';
import { EMPTY_MESSAGE, LoadError } from '@shell/table';
import { Badge, buttonClasses, Card, CardContent, EmptyState, Spinner } from '@shell/ui';
import { useEmployees } from '../api/employees';

/** One member of staff, read from the staff list the other pages share. */
export default function EmployeeDetailPage() {
  const { id } = useParams();
  const query = useEmployees();

  if (query.isPending) return <Spinner label="Yükleniyor" />;
  if (query.isError) return <LoadError onRetry={() => void query.refetch()} />;
  const employee = query.data.find((row) => String(row.id) === id);
  if (!employee) return <EmptyState title={EMPTY_MESSAGE} />;

  const name = employee.name_lastname ?? `${employee.name ?? ''} ${employee.surname ?? ''}`.trim();
  const facts: [string, string][] = [
    ['Personel No', employee.unique_id ?? '-'],
    ['T.C Kimlik Numarası', employee.identity ?? '-'],
    ['Telefon', employee.phone ?? '-'],
    ['E-posta', employee.email || '-'],
    ['Görevi', employee.job_name ?? '-'],
    ['Branşı', employee.major_name || '-'],
    ['Oluşturma Tarihi', formatDateTime(employee.created_at) || '-'],
    ['Güncelleme Tarihi', formatDateTime(employee.updated_at) || '-'],
  ];
  return (
    <div className="flex flex-col gap-4">
      <PageHeader
        title={name}
        titleElement={
          <span className="flex flex-wrap items-center gap-2">
            {name}
            {employee.is_active === false ? (
              <Badge tone="danger">Pasif</Badge>
            ) : (
              <Badge tone="success">Aktif</Badge>
            )}
          </span>
        }
        actions={
          <Link className={buttonClasses('secondary')} to="/employees/lists">
            Personel Listesi
          </Link>
        }
      />
      <Card>
        <CardContent className="p-4">
          <dl className="grid gap-3 text-sm sm:grid-cols-2">
            {facts.map(([label, value]) => (
              <div key={label}>
                <dt className="text-app-muted">{label}</dt>
                <dd className="font-medium">{value}</dd>
              </div>
            ))}
          </dl>
        </CardContent>
      </Card>
    </div>
  );
}
