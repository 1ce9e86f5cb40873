import { useEffect, useState } from 'react';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { Link, Navigate, useParams } from 'react-router';
import { PageHeader } from '@shell/frame';
import { toast } from '@shell/api';
import { formatMoney } from '@shell/format';
import { usePermission } from '@shell/permissions';
import { usePrintArea } from '@shell/platform/print-area';
import { useCompanyScope, useSessionUser } from '@shell/session';
import { DataTable, EMPTY_MESSAGE, LoadError, column, phoneDisplay } from '@shell/table';
import { Badge, Button, Card, CardContent, Spinner } from '@shell/ui';
import { lookupOptions, type LookupName } from '../api/lookups-query';
import {
  detailRows,
  detailTabs,
  isDetailTab,
  paidPercent,
  participationDays,
} from '../api/registration-detail';
import { participationDaysOptions, useParticipationDaysSave } from '../api/participation-days-calls';
import {
  debtSummaryOptions,
  registrationDetailOptions,
  useNotificationPermission,
} from '../api/registration-detail-query';
import { studentPaymentsOptions, type StudentPayment } from '../api/student-payments-calls';
import type { Registration } from '../api/registration-types';
import { agreementOptions } from '../api/agreement-query';
import { ChangeBranchDialog } from '../components/change-branch-dialog';
import { ContractPrintout } from '../components/contract-printout';
import { DefiniteRegistrationSheet } from '../components/definite-registration-sheet';
import { DocumentsTab } from '../components/documents-tab';
import { ExamAnalysisTab } from '../components/exam-analysis-tab';
import { InvoicesTab } from '../components/invoices-tab';
import { NotesTab } from '../components/notes-tab';
import { PackagesTab } from '../components/packages-tab';
import { RegistrationPrintout } from '../components/registration-printout';

const WEEKDAYS = ['Pazartesi', 'Salı', 'Çarşamba', 'Perşembe', 'Cuma', 'Cumartesi', 'Pazar'];

function SummaryCard({
  studentId,
  record,
  paid,
  remaining,
  fee,
}: {
  /** As in the address: the detail's cache entry is keyed by it. */
  studentId: number;
  record: Registration;
  paid?: number;
  remaining?: number;
  fee?: number;
}) {
  const toggle = useNotificationPermission(studentId);
  const box = (label: string, value: string) => (
    <div className="rounded-md border border-app-border p-3">
      <p className="text-xs text-app-muted">{label}</p>
      <p className="text-base font-semibold">{value}</p>
    </div>
  );
  return (
    <Card>
      <CardContent className="flex flex-col gap-4 pt-4">
        <div className="flex flex-wrap items-center gap-3">
          <span
            aria-hidden
            className="flex h-12 w-12 items-center justify-center rounded-full bg-accent/15 font-semibold"
          >
            {(record.name_lastname ?? '')
              .split(' ')
              .filter(Boolean)
              .slice(0, 2)
              .map((part) => part[0])
              .join('')}
          </span>
          <div className="flex flex-col">
            <span className="font-semibold">{record.name_lastname}</span>
            <dl aria-label="Öğrenci Özeti" className="grid grid-cols-[auto_1fr] gap-x-2 text-sm">
              {record.parent_name_lastname ? (
                <>
                  <dt className="text-app-muted">Veli Adı Soyadı:</dt>
                  <dd>{record.parent_name_lastname}</dd>
                </>
              ) : null}
              <dt className="text-app-muted">Öğrenci Email Adresi:</dt>
              <dd className="break-all">{record.email || '-'}</dd>
            </dl>
          </div>
          <Badge tone={record.account_info ? 'success' : 'neutral'}>
            {record.account_info ? 'Aktif Hesap' : 'Aktif Hesabı Bulunmuyor'}
          </Badge>
          <label className="ml-auto flex items-center gap-2 text-sm">
            <input
              type="checkbox"
              role="switch"
              checked={record.notification_permission === true}
              disabled={toggle.isPending}
              onChange={(event) => toggle.mutate(event.target.checked)}
            />
            Bildirim İzni
          </label>
        </div>
        <div className="grid grid-cols-2 gap-3 md:grid-cols-4">
          {box('Kayıt Ücreti', record.registration_fee ? formatMoney(record.registration_fee) : '₺')}
          {box('Ödenen Ücret', formatMoney(paid ?? 0))}
          {box('Kalan Ücret', formatMoney(remaining ?? 0))}
          {box('Ödenen Yüzde', paidPercent(paid, fee))}
        </div>
      </CardContent>
    </Card>
  );
}

function ParticipationTab({ studentId }: { studentId: number }) {
  const { companyId } = useCompanyScope();
  const list = useQuery(participationDaysOptions(companyId, studentId));
  const save = useParticipationDaysSave(studentId);
  const chosen = participationDays(list.data);
  // Days that failed to load are not shown as "none chosen": saving those would clear the stored ones.
  if (list.isPending) return <Spinner />;
  if (list.isError) return <LoadError onRetry={() => void list.refetch()} />;
  return (
    <Card>
      <CardContent className="pt-4">
        <fieldset className="flex flex-wrap gap-4" disabled={save.isPending}>
          <legend className="mb-2 text-sm font-medium">Katılım günlerini seçin</legend>
          {WEEKDAYS.map((label, index) => {
            const day = index + 1;
            return (
              <label key={day} className="flex items-center gap-2 text-sm">
                <input
                  type="checkbox"
                  checked={chosen.includes(day)}
                  onChange={(event) => {
                    const next = event.target.checked
                      ? [...chosen, day].sort()
                      : chosen.filter((d) => d !== day);
                    save.mutate(next, { onSuccess: () => toastSaved() });
                  }}
                />
                {label}
              </label>
            );
          })}
        </fieldset>
      </CardContent>
    </Card>
  );
}

function toastSaved() {
  toast.success('Katılım günleri başarıyla kaydedildi');
}

function PaymentsTab({ studentId }: { studentId: number }) {
  const { companyId } = useCompanyScope();
  const payments = useQuery(studentPaymentsOptions(companyId, studentId));
  return (
    <DataTable<StudentPayment>
      label="Ödemeler"
      title="Ödemeler"
      data={payments.data}
      isLoading={payments.isLoading}
      error={payments.error}
      onRetry={() => void payments.refetch()}
      noun="ödeme"
      pageSizes={false}
      columns={[
        column.text<StudentPayment>('id', 'Ödeme No.', { width: 110 }),
        column.money<StudentPayment>('price', 'Ödenen Tutar'),
        column.text<StudentPayment>('payment_method', 'Ödeme Yöntemi', {
          value: (row) => row.payment_method?.name,
        }),
        column.date<StudentPayment>('transaction_date', 'İşlem Tarihi'),
      ]}
    />
  );
}

/** One registration: summary, tabs, printout and the edit, renew and branch actions. */
export default function RegistrationDetailPage() {
  const { tabName, id } = useParams();
  const studentId = Number(id);
  const user = useSessionUser();
  const { companyId } = useCompanyScope();
  const queryClient = useQueryClient();
  const isAcademy = user.company?.is_specialized_academy === true;
  const canCreate = usePermission('ROLE_APPLICATIONS_CREATE');
  const canEdit = usePermission('ROLE_APPLICATIONS_EDIT');
  const canSeeInvoices = usePermission('ROLE_FINANCE_PAYMENT_GIB');
  const record = useQuery(registrationDetailOptions(companyId, studentId));
  const debt = useQuery(debtSummaryOptions(companyId, studentId));
  const { ref, print } = usePrintArea({ documentTitle: record.data?.name_lastname ?? 'Kayıt' });
  const { ref: contractRef, print: printContract } = usePrintArea({
    documentTitle: `${record.data?.name_lastname ?? ''} Sözleşme`,
  });
  const agreement = useQuery(agreementOptions(companyId));
  const [sheet, setSheet] = useState<'update' | 'renew' | null>(null);
  const [changing, setChanging] = useState(false);

  useEffect(() => {
    for (const name of [
      'classes',
      'classBranches',
      'periods',
      'paymentMethods',
      'installments',
    ] as LookupName[])
      void queryClient.prefetchQuery(lookupOptions(name, companyId));
  }, [queryClient, companyId]);

  if (!isDetailTab(tabName, isAcademy))
    return <Navigate to={`/applications/registration/detail/${id ?? ''}`} replace />;
  if (record.isLoading) return <Spinner />;
  const loaded = record.data;
  if (!loaded) {
    // A failed load is not a missing record: it says so and offers to load again.
    return (
      <div className="flex flex-col gap-4">
        <PageHeader title="Kayıt Detayı" trail={[{ title: 'Detay' }]} back="/applications/registration" />
        <Card>
          {record.isError ? (
            <LoadError onRetry={() => void record.refetch()} />
          ) : (
            <CardContent className="pt-4">{EMPTY_MESSAGE}</CardContent>
          )}
        </Card>
      </div>
    );
  }
  const summary = debt.data ?? {};
  const branchCount = Array.isArray(user.branches) ? user.branches.length : 0;

  return (
    <div className="flex flex-col gap-4">
      <PageHeader
        title={loaded.name_lastname ?? ''}
        trail={[{ title: 'Detay' }]}
        back="/applications/registration"
        actions={
          <>
            <Button variant="outline" onClick={print}>
              Yazdır
            </Button>
            <Button variant="outline" onClick={printContract}>
              Sözleşme
            </Button>
            {loaded.period?.is_active !== true && canCreate ? (
              <Button variant="outline" onClick={() => setSheet('renew')}>
                Kayıt Yenile
              </Button>
            ) : null}
            {branchCount > 1 && canCreate ? (
              <Button variant="outline" onClick={() => setChanging(true)}>
                Şube Değiştir
              </Button>
            ) : null}
          </>
        }
      />
      <SummaryCard
        studentId={studentId}
        record={loaded}
        paid={summary.total_amount_paid}
        remaining={summary.remaining_debt}
        fee={summary.registration_fee}
      />
      <nav aria-label="Kayıt sekmeleri" className="flex flex-wrap gap-2 border-b border-app-border">
        {detailTabs(isAcademy).map((tab) => (
          <Link
            key={tab.name}
            to={`/applications/registration/${tab.name}/${studentId}`}
            aria-current={tab.name === tabName ? 'page' : undefined}
            className={
              tab.name === tabName
                ? 'border-b-2 border-accent px-3 py-2 font-medium'
                : 'px-3 py-2 text-app-muted'
            }
          >
            {tab.label}
          </Link>
        ))}
      </nav>
      {tabName === 'detail' ? (
        <Card>
          <CardContent className="flex flex-col gap-2 pt-4">
            {canEdit ? (
              <div className="flex justify-end">
                <Button size="sm" onClick={() => setSheet('update')}>
                  Düzenle
                </Button>
              </div>
            ) : null}
            <dl className="grid grid-cols-1 gap-x-6 gap-y-2 md:grid-cols-2">
              {detailRows(loaded, phoneDisplay).map((row) => (
                <div
                  key={row.label}
                  className="flex justify-between gap-4 border-b border-dashed border-app-border py-1"
                >
                  <dt className="text-sm text-app-muted">{row.label}</dt>
                  <dd className="text-sm font-medium">{row.value}</dd>
                </div>
              ))}
            </dl>
          </CardContent>
        </Card>
      ) : null}
      {tabName === 'payments' ? <PaymentsTab studentId={studentId} /> : null}
      {tabName === 'notes' ? <NotesTab studentId={studentId} /> : null}
      {tabName === 'documents' ? (
        <DocumentsTab studentId={studentId} studentName={loaded.name_lastname ?? ''} />
      ) : null}
      {tabName === 'participation-days' ? <ParticipationTab studentId={studentId} /> : null}
      {tabName === 'exam-analysis' ? <ExamAnalysisTab studentId={studentId} /> : null}
      {tabName === 'invoices' ? (
        <Card>
          <CardContent className="pt-4">
            {canSeeInvoices ? (
              <InvoicesTab studentId={studentId} />
            ) : (
              'Faturaları görüntülemek için E-Arşiv (GİB) yetkiniz bulunmuyor.'
            )}
          </CardContent>
        </Card>
      ) : null}
      {tabName === 'packages' ? <PackagesTab studentId={studentId} /> : null}
      <RegistrationPrintout ref={ref} record={loaded} debt={summary} />
      <ContractPrintout ref={contractRef} record={loaded} agreement={agreement.data ?? ''} />
      {sheet ? (
        <DefiniteRegistrationSheet
          open
          mode={sheet}
          record={loaded}
          onOpenChange={(open) => {
            if (!open) setSheet(null);
          }}
        />
      ) : null}
      <ChangeBranchDialog studentId={studentId} open={changing} onOpenChange={setChanging} />
    </div>
  );
}
