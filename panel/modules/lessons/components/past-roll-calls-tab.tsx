import { useState } from 'react';
import { BranchPicker } from '@shell/class-choice';
import { useConfirm } from '@shell/dialogs';
import { formatDate } from '@shell/format';
import { toast } from '@shell/api';
import { useListParams } from '@shell/lists';
import { column, DataTable } from '@shell/table';
import { Button, Field } from '@shell/ui';
import { usePastRollCalls, useRollCallDelete } from '../api/attendance';
import type { PastRollCall } from '../api/attendance-types';
import { PastRollCallDialog } from './past-roll-call-dialog';

const columns = [
  column.date<PastRollCall>('examination_date', 'Yoklama Tarihi'),
  column.number<PastRollCall>('examination_count', 'Yok Yazılanlar', { align: 'start' }),
  column.number<PastRollCall>('income_count', 'Derse Katılanlar', { align: 'start' }),
];

/** Past roll calls of a branch, paged by the service, with details, editing and deleting. */
export function PastRollCallsTab() {
  const confirm = useConfirm();
  const list = useListParams({ defaults: { page: 1, limit: 10, sortBy: '' }, urlSync: false });
  const [draftBranch, setDraftBranch] = useState<number | ''>('');
  const [branch, setBranch] = useState<number | null>(null);
  const [error, setError] = useState<string>();
  const [open, setOpen] = useState<{ row: PastRollCall; editing: boolean } | null>(null);
  const query = usePastRollCalls(
    branch === null ? null : { branch, page: list.page, limit: list.limit, sortBy: list.sortBy ?? '' },
  );
  const remove = useRollCallDelete();

  return (
    <div className="flex flex-col gap-4">
      <form
        className="flex flex-wrap items-end gap-3"
        onSubmit={(event) => {
          event.preventDefault();
          if (draftBranch === '') {
            setError('Lütfen şube belirtin');
            return;
          }
          setError(undefined);
          list.setPage(1);
          setBranch(draftBranch);
          void query.refetch();
        }}
      >
        <Field label="Şube:" error={error} className="min-w-64">
          <BranchPicker withClassName value={draftBranch} onValueChange={setDraftBranch} />
        </Field>
        <Button type="submit">Filtrele</Button>
      </form>
      {branch !== null ? (
        <DataTable<PastRollCall>
          label="Geçmiş Yoklamalar"
          noun="yoklama"
          columns={columns}
          data={query.data}
          list={list}
          sortSelect
          isLoading={query.isLoading}
          isFetching={query.isFetching}
          error={query.error}
          onRetry={() => void query.refetch()}
          rowId={(row) => row.examination_date}
          rowActions={[
            { key: 'detail', label: 'Detay', onSelect: (row) => setOpen({ row, editing: false }) },
            {
              key: 'edit',
              label: 'Düzenle',
              permission: 'ROLE_LESSONS_EXAMINATION_EDIT',
              onSelect: (row) => setOpen({ row, editing: true }),
            },
            {
              key: 'delete',
              label: 'Sil',
              tone: 'destructive',
              permission: 'ROLE_LESSONS_EXAMINATION_DELETE',
              onSelect: (row) => {
                if (!row.examination_date || branch === null) {
                  toast.error('Silinecek yoklama bilgisi eksik.');
                  return;
                }
                void confirm({
                  title: 'Yoklama Sil',
                  message: (
                    <>
                      <strong>{formatDate(row.examination_date)}</strong> tarihli yoklamayı silmek
                      istediğinize emin misiniz? Bu tarihte yok yazılan{' '}
                      <strong>{row.examination_count ?? 0}</strong> öğrencinin kaydı kaldırılacaktır.
                    </>
                  ),
                  confirmLabel: 'Sil',
                  tone: 'destructive',
                  successMessage: 'Yoklama başarıyla silindi.',
                  onConfirm: async () => {
                    await remove.mutateAsync({ branch, date: row.examination_date.slice(0, 10) });
                    await query.refetch();
                  },
                });
              },
            },
          ]}
        />
      ) : null}
      <PastRollCallDialog
        key={open ? `${open.row.examination_date}-${open.row.examination_count}` : 'closed'}
        rollCall={open?.row ?? null}
        branch={branch}
        editing={open?.editing ?? false}
        onEditingChange={(editing) => setOpen((current) => (current ? { ...current, editing } : current))}
        onClose={() => setOpen(null)}
        onSaved={() => void query.refetch()}
      />
    </div>
  );
}
