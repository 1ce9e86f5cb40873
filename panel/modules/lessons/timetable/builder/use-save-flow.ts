// Saving the builder's model: the confirmations, the compare-and-swap on the
// loaded revision, the conflict state that refuses saving until the latest
// version is loaded, and loading that latest version.

import { useState } from 'react';
import { useQueryClient } from '@tanstack/react-query';
import { ApiError, toast } from '@shell/api';
import { useConfirm } from '@shell/dialogs';
import { useCompanyScope } from '@shell/session';
import { storedTimetableOptions, useTimetableSave, type LoadedTimetable } from '../api/builder-calls';
import { CONFLICT_DEFAULT, errorsQuestion, savedToast } from './save-texts';
import type { BuilderSession } from './use-builder-session';

export interface SaveFlow {
  saving: boolean;
  reloading: boolean;
  conflict: string | null;
  conflictDialog: boolean;
  closeConflictDialog: () => void;
  save: (notify: boolean) => Promise<boolean>;
  reload: () => Promise<void>;
  /** A restored or reloaded version loaded as saved: the conflict ends. */
  loaded: (stored: LoadedTimetable) => void;
}

export function useSaveFlow(session: BuilderSession | null): SaveFlow {
  const { companyId } = useCompanyScope();
  const queryClient = useQueryClient();
  const confirm = useConfirm();
  const mutation = useTimetableSave(companyId);
  const [conflict, setConflict] = useState<string | null>(null);
  const [conflictDialog, setConflictDialog] = useState(false);
  const [reloading, setReloading] = useState(false);

  const loaded = (stored: LoadedTimetable) => {
    session?.load(stored);
    setConflict(null);
    setConflictDialog(false);
  };

  const save = async (notify: boolean) => {
    if (!session || mutation.isPending || reloading) return false;
    if (conflict !== null) {
      setConflictDialog(true);
      return false;
    }
    // The version about to be sent, not the deferred one the list shows (typing may not have paused yet).
    const findings = session.staffReady ? session.engine.scheduleCheck(session.source, session.directory) : [];
    const errors = findings.filter((f) => f.severity === 'error').length;
    if (
      errors > 0 &&
      !(await confirm({
        title: 'Hatalarla kaydedilsin mi?',
        message: errorsQuestion(errors),
        confirmLabel: 'Yine de Kaydet',
        tone: 'primary',
      }))
    )
      return false;
    if (
      notify &&
      !(await confirm({
        title: 'Bildirim gönderilsin mi?',
        message:
          'Ders programı kaydedilecek ve programı değişen şubelerin öğrenci ve velilerinin telefonlarına “Ders programı güncellendi” bildirimi gönderilecek. Gönderilen bildirim geri alınamaz.',
        confirmLabel: 'Kaydet ve Bildirim Gönder',
        tone: 'primary',
      }))
    )
      return false;
    const sent = session.version;
    const document = session.engine.write(sent.handle);
    try {
      const answer = await mutation.mutateAsync({ document, baseRevision: session.revision, notify });
      session.markSaved(sent, document, answer.revision);
      toast.success(savedToast(notify, answer.notified));
      return true;
    } catch (error) {
      if (error instanceof ApiError && error.kind === 'conflict') {
        setConflict(error.message || CONFLICT_DEFAULT);
        setConflictDialog(true);
      }
      return false;
    }
  };

  const reload = async () => {
    if (!session) return;
    const ok = await confirm({
      title: 'Son hâli yüklensin mi?',
      message: session.dirty
        ? 'Sunucudaki son kayıt yüklenecek ve bu ekranda yaptığınız kaydedilmemiş değişiklikler SİLİNECEK. Bu işlem geri alınamaz.'
        : 'Sunucudaki son kayıt yüklenecek.',
      confirmLabel: 'Son Hâli Yükle',
    });
    if (!ok) return;
    setReloading(true);
    try {
      const stored = await queryClient.fetchQuery(storedTimetableOptions(companyId));
      loaded(stored);
      toast.success('Ders programının son hâli yüklendi');
    } catch {
      // The query's own toast says what failed; the screen stays as it was.
    } finally {
      setReloading(false);
    }
  };

  return {
    saving: mutation.isPending,
    reloading,
    conflict,
    conflictDialog,
    closeConflictDialog: () => setConflictDialog(false),
    save,
    reload,
    loaded,
  };
}
