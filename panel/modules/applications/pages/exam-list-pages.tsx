import { useQuery } from '@tanstack/react-query';
import { useConfirm } from '@shell/dialogs';
import { ExcelButton } from '@shell/export';
import { FilterBar, FilterItem } from '@shell/filters';
import { PageHeader } from '@shell/frame';
import { useListParams } from '@shell/lists';
import { useCompanyScope } from '@shell/session';
import { DataTable, column, type TableColumn } from '@shell/table';
import { Input } from '@shell/ui';
import {
  examApplicationsWorkbook,
  otherApplicationsWorkbook,
  sessionLabel,
  type ExamApplication,
  type OtherApplication,
} from '../api/exam-applications';
import { examListOptions, useExamChange } from '../api/exam-lists-query';
import { ClassPicker } from '../components/pickers';

interface Filters extends Record<string, unknown> {
  page: number;
  limit: number;
  name: string;
  classes_id: number | '' | undefined;
}

const DEFAULTS: Filters = { page: 1, limit: 10, name: '', classes_id: undefined };

interface ApplicationsConfig<T extends { id: number; name_lastname?: string }> {
  title: string;
  name: string;
  path: string;
  deletePath: string;
  companyKey: string;
  columns: TableColumn<T>[];
  workbook: (rows: readonly T[]) => ReturnType<typeof examApplicationsWorkbook>;
  confirmTitle: string;
  confirmLine: string;
  question: (name: string) => string;
  success: string;
}

function ApplicationsList<T extends { id: number; name_lastname?: string }>(config: ApplicationsConfig<T>) {
  const { companyId } = useCompanyScope();
  const confirm = useConfirm();
  const list = useListParams<Filters>({ defaults: DEFAULTS });
  const query = useQuery(examListOptions<T>(config.name, config.path, companyId, list.applied));
  const remove = useExamChange<T>(
    config.deletePath,
    config.name === 'other' ? 'other' : '*',
    (row, company) => ({
      id: row.id,
      [config.companyKey]: company,
    }),
  );
  return (
    <div className="flex flex-col gap-4">
      <PageHeader title={config.title} />
      <DataTable<T>
        label={config.title}
        columns={config.columns}
        data={query.data}
        list={list}
        isLoading={query.isLoading}
        isFetching={query.isFetching}
        error={query.error}
        onRetry={() => void query.refetch()}
        noun="başvuru"
        rowActions={[
          {
            key: 'delete',
            label: 'Sil',
            tone: 'destructive',
            permission: 'ROLE_APPLICATIONS_EXAM_DELETE',
            onSelect: (row) =>
              void confirm({
                title: config.confirmTitle,
                message: (
                  <>
                    <strong>{config.confirmLine}</strong>
                    <br />
                    {config.question(row.name_lastname ?? '')}
                  </>
                ),
                confirmLabel: 'Sil',
                tone: 'destructive',
                successMessage: config.success,
                onConfirm: () => remove.mutateAsync(row),
              }),
          },
        ]}
        filters={
          <FilterBar
            list={list}
            onRefetch={() => void query.refetch()}
            busy={query.isFetching}
            actions={
              <ExcelButton
                definition={() => config.workbook(query.data?.results ?? [])}
                label="Excel İndir"
              />
            }
          >
            <FilterItem label="Adı Soyadı:" htmlFor={`${config.name}-name`}>
              <Input
                id={`${config.name}-name`}
                value={list.draft.name}
                onChange={(e) => list.set('name', e.target.value)}
              />
            </FilterItem>
            <FilterItem label="Sınıfı:" htmlFor={`${config.name}-class`}>
              <ClassPicker
                id={`${config.name}-class`}
                withDash
                value={list.draft.classes_id}
                onValueChange={(value) => list.set('classes_id', value)}
              />
            </FilterItem>
          </FilterBar>
        }
      />
    </div>
  );
}

export function ExamApplicationsPage() {
  return (
    <ApplicationsList<ExamApplication>
      title="Sınav Başvuruları"
      name="applications"
      path="/exam/list"
      deletePath="/exam/delete"
      companyKey="exam_application_id"
      workbook={examApplicationsWorkbook}
      confirmTitle="Sınav Başvurusu Sil"
      confirmLine="Sınav İşlemleri"
      question={(name) => `${name} kişisinin sınav başvurusunu silmek istediğinize emin misiniz?`}
      success="Sınav başvurusu başarıyla silindi."
      columns={[
        column.text<ExamApplication>('name_lastname', 'Adı Soyadı'),
        column.phone<ExamApplication>('parent_phone', 'Veli Telefon'),
        column.custom<ExamApplication>('session', 'Sınav Oturumu', {
          width: 260,
          render: (row) => (
            <span className="flex flex-col text-xs">
              <span>
                {row.exam_session_detail
                  ? `${row.exam_session_detail.name ?? ''} Tarih: ${sessionLabel(row.exam_session_detail).split(' - ')[1] ?? ''} Saat: ${row.exam_session_detail.exam_hour ?? ''}`
                  : '-'}
              </span>
              <span>Sınıf: {row.exam_class_detail?.name ?? ''}</span>
            </span>
          ),
        }),
        column.date<ExamApplication>('created_at', 'Başvuru Tarihi', { format: 'dateLong' }),
      ]}
    />
  );
}

export function OtherApplicationsPage() {
  return (
    <ApplicationsList<OtherApplication>
      title="Diğer Başvurular"
      name="other"
      path="/other/list"
      deletePath="/other/delete"
      companyKey="company_id"
      workbook={otherApplicationsWorkbook}
      confirmTitle="Diğer Başvurusu Sil"
      confirmLine="Başvuru Sil"
      question={(name) => `${name} kişisinin başvurusunu silmek istediğinize emin misiniz?`}
      success="Başvuru başarıyla silindi."
      columns={[
        column.text<OtherApplication>('name_lastname', 'Adı Soyadı'),
        column.phone<OtherApplication>('phone', 'Telefon'),
        column.text<OtherApplication>('class_detail', 'Sınıfı', { value: (row) => row.class_detail?.name }),
        column.date<OtherApplication>('created_at', 'Başvuru Tarihi'),
      ]}
    />
  );
}
