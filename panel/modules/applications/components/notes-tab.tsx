import { useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { z } from 'zod';
import { FormDialog, useConfirm } from '@shell/dialogs';
import { formatDateAs } from '@shell/format';
import { useCompanyScope } from '@shell/session';
import { LoadError } from '@shell/table';
import {
  Button,
  Card,
  CardContent,
  CardHeader,
  CardTitle,
  Field,
  IconButton,
  Spinner,
  Textarea,
} from '@shell/ui';
import {
  studentNotesOptions,
  useStudentNoteDelete,
  useStudentNoteSave,
  type RegistrationNote,
} from '../api/student-notes-calls';

const noteSchema = z.object({ note: z.string().trim().min(1, 'Not yazın.') });
type NoteValues = z.infer<typeof noteSchema>;

/** The student's notes: add, edit and delete. */
export function NotesTab({ studentId }: { studentId: number }) {
  const { companyId } = useCompanyScope();
  const confirm = useConfirm();
  const notes = useQuery(studentNotesOptions(companyId, studentId));
  const [editing, setEditing] = useState<RegistrationNote | 'new' | null>(null);
  const save = useStudentNoteSave(studentId);
  const remove = useStudentNoteDelete(studentId);
  const loaded = editing && editing !== 'new' ? editing : undefined;

  return (
    <Card>
      <CardHeader className="flex flex-row items-center justify-between">
        <CardTitle>Notlar</CardTitle>
        <Button size="sm" onClick={() => setEditing('new')}>
          Ekle
        </Button>
      </CardHeader>
      <CardContent>
        {notes.isLoading ? (
          <Spinner />
        ) : notes.isError ? (
          <LoadError onRetry={() => void notes.refetch()} />
        ) : (notes.data ?? []).length === 0 ? (
          <p className="text-sm text-app-muted">Öğrenci için not bilgisi bulunmuyor.</p>
        ) : (
          <ul className="flex flex-col divide-y divide-dashed divide-app-border">
            {(notes.data ?? []).map((note) => (
              <li key={note.id} className="flex items-start justify-between gap-4 py-3">
                <div>
                  <p className="whitespace-pre-line text-sm">{note.note}</p>
                  <p className="text-xs text-app-muted">{formatDateAs(note.updated_at ?? '', 'dateTime')}</p>
                </div>
                <div className="flex gap-1">
                  <IconButton label="Notu düzenle" size="sm" onClick={() => setEditing(note)}>
                    ✎
                  </IconButton>
                  <IconButton
                    label="Notu sil"
                    size="sm"
                    onClick={() =>
                      void confirm({
                        title: 'Not Sil',
                        message: `"${note.note ?? ''}" ile belirttiğiniz notu silmek istediğinize emin misiniz?`,
                        confirmLabel: 'Sil',
                        tone: 'destructive',
                        successMessage: 'Not başarıyla silindi.',
                        onConfirm: () => remove.mutateAsync(note),
                      })
                    }
                  >
                    ✕
                  </IconButton>
                </div>
              </li>
            ))}
          </ul>
        )}
      </CardContent>
      <FormDialog<NoteValues>
        open={editing !== null}
        onOpenChange={(open) => {
          if (!open) setEditing(null);
        }}
        title={loaded ? 'Not Düzenle' : 'Not Ekle'}
        submitLabel={loaded ? 'Düzenle' : 'Ekle'}
        schema={noteSchema}
        defaultValues={{ note: loaded?.note ?? '' }}
        successMessage={loaded ? 'Not başarıyla güncellendi.' : 'Not başarıyla oluşturuldu.'}
        onSubmit={(values) => save.mutateAsync({ note: values.note, loaded })}
      >
        {(form) => (
          <Field label="Not:" required error={form.formState.errors.note?.message}>
            <Textarea rows={6} {...form.register('note')} />
          </Field>
        )}
      </FormDialog>
    </Card>
  );
}
