import { useMemo, useState } from 'react';
import { useConfirm } from '@shell/dialogs';
import { formatDate } from '@shell/format';
import { usePermission } from '@shell/permissions';
import { phoneDisplay } from '@shell/table';
import { toast } from '@shell/api';
import { Alert, Button, Dialog, DialogContent, Switch } from '@shell/ui';
import { useRollCallUpdate } from '../api/attendance';
import type { BriefStudent, PastRollCall } from '../api/attendance-types';
import { editorCounts, editorRows } from '../api/roll-call-rules';

function StudentTable({ label, rows }: { label: string; rows: readonly BriefStudent[] }) {
  return (
    <section className="flex flex-col gap-1">
      <h3 className="text-sm font-semibold">{label}</h3>
      <table className="w-full text-sm" aria-label={label}>
        <thead className="text-left">
          <tr>
            <th className="p-1">T.C Kimlik Numarası</th>
            <th className="p-1">Adı Soyadı</th>
            <th className="p-1">Veli Telefon Numarası</th>
          </tr>
        </thead>
        <tbody>
          {rows.map((row) => (
            <tr key={row.id} className="border-t border-app-border">
              <td className="p-1">{row.identity}</td>
              <td className="p-1">{row.name_lastname}</td>
              <td className="p-1">
                {row.parent_phone ? (
                  <a href={`tel:+90${row.parent_phone}`}>{phoneDisplay(row.parent_phone)}</a>
                ) : (
                  ''
                )}
              </td>
            </tr>
          ))}
        </tbody>
      </table>
    </section>
  );
}

interface PastRollCallDialogProps {
  rollCall: PastRollCall | null;
  branch: number | null;
  editing: boolean;
  onEditingChange: (editing: boolean) => void;
  onClose: () => void;
  onSaved: () => void;
}

/** The details of a past roll call, and its editor: tick who was absent. */
export function PastRollCallDialog({
  rollCall,
  branch,
  editing,
  onEditingChange,
  onClose,
  onSaved,
}: PastRollCallDialogProps) {
  const confirm = useConfirm();
  const canEdit = usePermission('ROLE_LESSONS_EXAMINATION_EDIT');
  const update = useRollCallUpdate();
  const rows = useMemo(
    () => (rollCall ? editorRows(rollCall.registration ?? [], rollCall.income ?? []) : []),
    [rollCall],
  );
  const [absent, setAbsent] = useState<Set<number> | null>(null);
  const [notify, setNotify] = useState(true);
  const marks = absent ?? new Set(rows.filter((row) => row.stored).map((row) => row.id));
  const counts = editorCounts(rows, marks);
  const day = rollCall ? formatDate(rollCall.examination_date) : '';

  const close = () => {
    if (update.isPending) return;
    setAbsent(null);
    setNotify(true);
    onClose();
  };

  const send = async () => {
    if (!rollCall) return;
    if (branch === null) {
      toast.error('Şube bilgisi bulunamadı. Lütfen listeyi şube seçerek yeniden filtreleyin.');
      return;
    }
    const run = async () => {
      const answer = await update.mutateAsync({
        branch,
        date: rollCall.examination_date.slice(0, 10),
        absent: [...marks],
        notify,
      });
      toast.success(
        `Yoklama güncellendi (${answer?.added ?? 0} eklendi, ${answer?.removed ?? 0} kaldırıldı).`,
      );
      onSaved();
      close();
    };
    if (!notify) {
      await run();
      return;
    }
    await confirm({
      title: 'Yoklamayı Güncelle',
      message: (
        <>
          Yoklama güncellenecek ve yeni yok yazılan <strong>{counts.added}</strong> öğrencinin velilerine
          bildirim / SMS gönderilecek. Devam etmek istiyor musunuz?
        </>
      ),
      confirmLabel: 'Kaydet',
      onConfirm: run,
    });
  };

  return (
    <Dialog open={rollCall !== null} onOpenChange={(open) => (open ? undefined : close())}>
      {rollCall ? (
        <DialogContent
          size="lg"
          title={`${day} Tarihli Yoklama ${editing ? 'Düzenleme' : 'Detayları'}`}
          footer={
            editing ? (
              <>
                <Button variant="ghost" disabled={update.isPending} onClick={close}>
                  Kapat
                </Button>
                <Button
                  variant="outline"
                  disabled={update.isPending}
                  onClick={() => {
                    setAbsent(null);
                    onEditingChange(false);
                  }}
                >
                  Vazgeç
                </Button>
                <Button disabled={!counts.changed || update.isPending} onClick={() => void send()}>
                  Kaydet
                </Button>
              </>
            ) : (
              <>
                <Button variant="ghost" onClick={close}>
                  Kapat
                </Button>
                {canEdit ? <Button onClick={() => onEditingChange(true)}>Düzenle</Button> : null}
              </>
            )
          }
        >
          {editing ? (
            <div className="flex flex-col gap-3">
              <Alert tone="warning">
                Yok yazılacak öğrencileri işaretleyin. İşareti kaldırılan öğrencilerin yok kaydı silinir, yeni
                işaretlenenler yok yazılır.
              </Alert>
              <Switch
                checked={notify}
                onCheckedChange={setNotify}
                label="Yeni yok yazılan öğrencilerin velilerine bildirim gönder"
              />
              {rows.length === 0 ? (
                <p className="text-sm text-app-muted">Öğrenci bulunamadı.</p>
              ) : (
                <table className="w-full text-sm" aria-label="Yoklama öğrencileri">
                  <thead className="text-left">
                    <tr>
                      <th className="p-1">Yok</th>
                      <th className="p-1">T.C Kimlik Numarası</th>
                      <th className="p-1">Adı Soyadı</th>
                      <th className="p-1">Veli Telefon Numarası</th>
                    </tr>
                  </thead>
                  <tbody>
                    {rows.map((row) => {
                      const ticked = marks.has(row.id);
                      return (
                        <tr
                          key={row.id}
                          data-changed={ticked !== row.stored ? 'true' : undefined}
                          className={
                            ticked !== row.stored
                              ? 'border-t border-app-border bg-amber-100 dark:bg-amber-900/40'
                              : 'border-t border-app-border'
                          }
                        >
                          <td className="p-1">
                            <input
                              type="checkbox"
                              aria-label={`${row.name_lastname ?? row.id} yok`}
                              checked={ticked}
                              onChange={(event) => {
                                const next = new Set(marks);
                                if (event.target.checked) next.add(row.id);
                                else next.delete(row.id);
                                setAbsent(next);
                              }}
                            />
                          </td>
                          <td className="p-1">{row.identity}</td>
                          <td className="p-1">{row.name_lastname}</td>
                          <td className="p-1">{phoneDisplay(row.parent_phone ?? '')}</td>
                        </tr>
                      );
                    })}
                  </tbody>
                </table>
              )}
              <p className="text-sm" aria-live="polite">
                {counts.added} öğrenci yok yazılacak, {counts.removed} öğrencinin yok kaydı kaldırılacak.
              </p>
            </div>
          ) : (
            <div className="flex flex-col gap-4">
              <StudentTable label="Derse Katılanlar" rows={rollCall.income ?? []} />
              <StudentTable label="Derse Katılmayanlar" rows={rollCall.registration ?? []} />
            </div>
          )}
        </DialogContent>
      ) : null}
    </Dialog>
  );
}
