import { useQuery } from '@tanstack/react-query';
import { useEffect } from 'react';
import { useNavigate } from 'react-router';
import { FilterItem } from '@shell/filters';
import { ListPage } from '@shell/list-page';
import { useListParams } from '@shell/lists';
import { usePermission } from '@shell/permissions';
import { useCompanyScope } from '@shell/session';
import { column } from '@shell/table';
import { Button, Input } from '@shell/ui';
import {
  EXAM_READING,
  examListOptions,
  useDeleteExam,
  type ExamListFilters,
  type OpticalExam,
} from '../api/exams-query';

const DEFAULTS: ExamListFilters = { page: 1, limit: 10, exam_name: '' };

const columns = [
  column.text<OpticalExam>('name', 'Sınav Adı', { width: 220 }),
  column.number<OpticalExam>('match_count', 'Katılım Sayısı'),
  column.badge<OpticalExam>('is_published', 'Yayın Durumu', {
    badge: (row) =>
      row.is_published ? { tone: 'success', text: 'Yayınlandı' } : { tone: 'danger', text: 'Yayında Değil' },
  }),
  column.badge<OpticalExam>('exam_state', 'İşlem Durumu', {
    width: 150,
    badge: (row) =>
      row.exam_state
        ? { tone: row.exam_state === EXAM_READING ? 'warning' : 'success', text: row.exam_state }
        : null,
  }),
  column.dateTime<OpticalExam>('created_at', 'Oluşturma Tarihi'),
  // In the column chooser; shown ones that do not fit move into the row's detail.
  column.text<OpticalExam>('id', 'Sınav No.', { width: 100, optional: 'hidden' }),
  column.text<OpticalExam>('booklet', 'Kitapçık Türü', {
    value: (row) => (row.booklet ?? '').replaceAll('_', ' '),
    optional: 'hidden',
  }),
];

export default function ExamsPage() {
  const { companyId } = useCompanyScope();
  const navigate = useNavigate();
  const list = useListParams<ExamListFilters>({ defaults: DEFAULTS });
  const query = useQuery(examListOptions(companyId, list.applied ?? DEFAULTS));
  const remove = useDeleteExam(companyId);
  const canCreate = usePermission('ROLE_OPTICAL_EXAMS_CREATE');
  const page = list.applied?.page;
  useEffect(() => {
    window.scrollTo({ top: 0, behavior: 'smooth' });
  }, [page]);
  const finished = (row: OpticalExam) => row.exam_state !== EXAM_READING;
  return (
    <ListPage<OpticalExam>
      title="Sınavlar"
      noun="sınav"
      columns={columns}
      list={list}
      query={query}
      table={{
        empty: { message: 'Herhangi bir sınav sonucunuz bulunamadı.' },
        columnsKey: 'optical-exams',
        layout: { foldColumns: true },
      }}
      headerActions={
        canCreate && (
          <Button onClick={() => navigate('/general-exam/optical/exam-procedures')}>Sınav İşlemleri</Button>
        )
      }
      filters={
        <FilterItem label="Sınav Adı:" htmlFor="optical-exam-name">
          <Input
            id="optical-exam-name"
            value={list.draft.exam_name}
            onChange={(e) => list.set('exam_name', e.target.value)}
          />
        </FilterItem>
      }
      rowActions={[
        {
          key: 'details',
          label: 'Sınav Detayları',
          permission: 'ROLE_OPTICAL_EXAMS_EDIT',
          hidden: (row) => !finished(row),
          onSelect: (row) => navigate(`/general-exam/optical/exam-details/${row.id}`),
        },
      ]}
      remove={{
        permission: 'ROLE_OPTICAL_EXAMS_EDIT',
        hidden: (row) => !finished(row),
        title: 'Sınav Sil',
        message: (row) => (
          <>
            <p>
              <strong>{row.name}</strong> sınavını silmek istiyor musunuz?
            </p>
            <p>
              Bu sınav koduyla okunan bütün sınavlar silinir; yayınlanmış sonuçlar velilerin mobil
              uygulamasından kaldırılır.
            </p>
          </>
        ),
        success: 'Sınav başarıyla silindi.',
        run: (row) => remove.mutateAsync(row.id),
      }}
    />
  );
}
