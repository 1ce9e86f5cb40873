import { useQuery } from '@tanstack/react-query';
import { toast } from '@shell/api';
import { useConfirm } from '@shell/dialogs';
import { formatDateTime } from '@shell/format';
import { useCompanyScope } from '@shell/session';
import { Button } from '@shell/ui';
import { historyOptions, useHistoryRestore, type LoadedTimetable } from '../api/builder-calls';

interface Props {
  dirty: boolean;
  busy: boolean;
  onRestored: (stored: LoadedTimetable) => void;
}

const when = (value: string | null | undefined) => (value ? formatDateTime(value) || null : null);

/** Earlier versions with restore; hidden when the service keeps no history. */
export function HistorySection({ dirty, busy, onRestored }: Props) {
  const { companyId } = useCompanyScope();
  const confirm = useConfirm();
  const history = useQuery(historyOptions(companyId));
  const restore = useHistoryRestore(companyId);
  if (history.data === null) return null;

  const ask = async (id: number, date: string | null) => {
    const ok = await confirm({
      title: 'Bu sürüm geri yüklensin mi?',
      message: (
        <>
          <span className="block">
            {date ?? 'seçilen'} tarihli kayıt kurumun ders programı olur; öğrenciler ve öğretmenler o programı görür. Şu
            anki kayıtlı program silinmez, geçmişe eklenir (isterseniz ona da geri dönebilirsiniz).
          </span>
          {dirty ? (
            <span className="mt-2 block font-medium">
              Dikkat: bu ekranda kaydetmediğiniz değişiklikler var. Geri yüklerseniz bu değişiklikler SİLİNİR ve geri
              getirilemez.
            </span>
          ) : null}
        </>
      ),
      confirmLabel: dirty ? 'Değişiklikleri Sil ve Geri Yükle' : 'Geri Yükle',
      onConfirm: async () => {
        onRestored(await restore.mutateAsync(id));
      },
    });
    if (ok) toast.success('Seçilen sürüm geri yüklendi');
  };

  return (
    <section aria-labelledby="tt-history" className="flex flex-col gap-2">
      <h3 id="tt-history" className="font-semibold">
        Geçmiş
      </h3>
      <p className="text-sm text-app-muted">
        Her kayıtta programın bir önceki hâli burada saklanır (son 30 kayıt). Yanlış bir kayıttan sonra eski sürüme
        dönebilirsiniz.
      </p>
      {history.isPending ? <p className="text-sm">Geçmiş yükleniyor…</p> : null}
      {history.isError ? (
        <p className="flex items-center gap-2 text-sm">
          Geçmiş listesi alınamadı.
          <Button size="sm" variant="outline" onClick={() => void history.refetch()}>
            Tekrar dene
          </Button>
        </p>
      ) : null}
      {history.data && history.data.length === 0 ? <p className="text-sm">Henüz saklanmış eski sürüm yok.</p> : null}
      <ul className="flex flex-col gap-1" aria-label="Eski sürümler">
        {(history.data ?? []).map((entry) => {
          const date = when(entry.saved_at);
          return (
            <li key={entry.id} className="flex flex-wrap items-center gap-3 text-sm">
              <span>{date ?? 'Tarih bilinmiyor'}</span>
              <span className="text-app-muted">
                {entry.saved_by_name ? `Kaydeden: ${entry.saved_by_name}` : 'Kaydeden bilinmiyor'}
              </span>
              <Button size="sm" variant="outline" disabled={busy} onClick={() => void ask(entry.id, date)}>
                Geri Yükle
              </Button>
            </li>
          );
        })}
      </ul>
    </section>
  );
}
