import { useQuery } from '@tanstack/react-query';
import { FilterItem } from '@shell/filters';
import { ListPage } from '@shell/list-page';
import { useListParams } from '@shell/lists';
import { useCompanyScope } from '@shell/session';
import { column, type TableColumn } from '@shell/table';
import { Input } from '@shell/ui';
import {
  examApplicationsWorkbook,
  otherApplicationsWorkbook,
  sessionLabel,
  type ExamApplication,
  type OtherApplication,
} from '../api/exam-applications';
import { examListOptions, useExamChange } from '../api/exam-lists-query';
import { ClassPicker } from '@shell/class-choice';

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
    <ListPage<T>
      title={config.title}
      noun="başvuru"
      columns={config.columns}
      list={list}
      query={query}
      excel={{ workbook: config.workbook }}
      filters={
        <>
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
        </>
      }
      remove={{
        permission: 'ROLE_APPLICATIONS_EXAM_DELETE',
        title: config.confirmTitle,
        message: (row) => (
          <>
            <strong>{config.confirmLine}</strong>
            <br />
            {config.question(row.name_lastname ?? '')}
          </>
        ),
        success: config.success,
        run: (row) => remove.mutateAsync(row),
      }}
    />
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
