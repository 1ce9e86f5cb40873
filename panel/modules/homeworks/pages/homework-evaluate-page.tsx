import { useState } from 'react';
import { useNavigate, useParams } from 'react-router';
import { toast } from '@shell/api';
import { useConfirm } from '@shell/dialogs';
import { PageHeader } from '@shell/frame';
import { Badge, Button, Dialog, DialogContent, Input, Switch, Textarea } from '@shell/ui';
import { isGradeText } from '../api/homework-rules';
import { useGradeComplete, useGradingStudents, type GradeRow } from '../api/homeworks';

/** Grading a homework: one row per student, sent all at once, parents notified when asked. */
export default function HomeworkEvaluatePage() {
  const params = useParams();
  const navigate = useNavigate();
  const confirm = useConfirm();
  const route = params.registration_ids
    ? { registration_ids: params.registration_ids }
    : { classes_id: params.classes_id, classes_branch_id: params.classes_branch_id };
  const query = useGradingStudents(params.id, route);
  const complete = useGradeComplete();
  const [rows, setRows] = useState<Record<number, GradeRow>>({});
  const [checking, setChecking] = useState(false);
  const [notify, setNotify] = useState(true);
  const students = query.data?.students ?? [];
  const homework = query.data?.homework_info;
  const rowOf = (id: number): GradeRow => rows[id] ?? { id, grade: '', explanation: '' };
  const all = students.map((student) => rowOf(student.id));
  const invalid = all.some((row) => !isGradeText(row.grade.trim()));

  const send = async () => {
    if (!homework) return;
    const run = async () => {
      await complete.mutateAsync({
        homework,
        rows: all.map((r) => ({ ...r, grade: r.grade.trim() })),
        students,
        notify,
      });
      toast.success('Ödev değerlendirme başarıyla gerçekleştirildi.');
      setChecking(false);
      void navigate(-1);
    };
    if (!notify) return run();
    await confirm({
      title: 'Değerlendirmeyi Tamamla',
      message: (
        <>
          Çizelgedeki {all.length} öğrencinin velisine değerlendirme bildirimi gönderilecek. Mobil uygulamayı
          kullananlara anlık bildirim, kullanmayanlara SMS gider (velinin telefonuna).
          <br />
          Devam etmek istiyor musunuz?
        </>
      ),
      confirmLabel: 'Tamamla ve Gönder',
      onConfirm: run,
    });
  };

  return (
    <div className="flex flex-col gap-4">
      <PageHeader title={homework ? `${homework.id} nolu ödev` : 'Ödev Değerlendirme'} />
      {homework ? (
        <p className="text-sm">
          Ders: {homework.lessons?.name ?? '-'} · Sınıf: {homework.classes?.name ?? '-'} · Şube:{' '}
          {homework.classes_branch?.name ?? '-'} · Ödev No: {homework.id}
        </p>
      ) : null}
      <table className="w-full text-sm" aria-label="Öğrenciler">
        <thead className="text-left">
          <tr>
            <th className="p-2">Öğrenci ID</th>
            <th className="p-2">Öğrenci Adı Soyadı</th>
            <th className="p-2">Değerlendirme</th>
            <th className="p-2">Açıklama</th>
            <th className="p-2">Doküman</th>
          </tr>
        </thead>
        <tbody>
          {students.map((student) => {
            const row = rowOf(student.id);
            const wrong = !isGradeText(row.grade.trim());
            return (
              <tr key={student.id} className="border-t border-app-border">
                <td className="p-2">{student.unique_id ?? student.id}</td>
                <td className="p-2">{student.name_lastname}</td>
                <td className="p-2">
                  <Input
                    inputMode="decimal"
                    aria-label={`${student.name_lastname} notu`}
                    aria-invalid={wrong || undefined}
                    value={row.grade}
                    onChange={(event) =>
                      setRows({ ...rows, [student.id]: { ...row, grade: event.target.value } })
                    }
                  />
                  {wrong ? <p className="text-xs text-red-600">Not bir sayı olmalıdır.</p> : null}
                </td>
                <td className="p-2">
                  <Textarea
                    rows={2}
                    aria-label={`${student.name_lastname} açıklaması`}
                    value={row.explanation}
                    onChange={(event) =>
                      setRows({ ...rows, [student.id]: { ...row, explanation: event.target.value } })
                    }
                  />
                </td>
                <td className="p-2">
                  {student.documents && student.documents.length > 0 ? (
                    student.documents.map((address, index) => (
                      <a
                        key={address}
                        href={address}
                        target="_blank"
                        rel="noopener noreferrer"
                        className="mr-1"
                      >
                        <Badge tone="primary">{index + 1}. Doküman</Badge>
                      </a>
                    ))
                  ) : (
                    <button
                      type="button"
                      className="text-app-muted underline"
                      onClick={() =>
                        toast.error(`${student.name_lastname} adlı öğrenci ödev dokümanı göndermemiştir.`)
                      }
                    >
                      Gönderilmemiş.
                    </button>
                  )}
                </td>
              </tr>
            );
          })}
        </tbody>
      </table>
      <div>
        <Button disabled={students.length === 0 || invalid} onClick={() => setChecking(true)}>
          Değerlendirmeyi Tamamla
        </Button>
      </div>
      <Dialog open={checking} onOpenChange={(open) => !complete.isPending && setChecking(open)}>
        {checking ? (
          <DialogContent
            size="lg"
            title="Ödev Değerlendirme Kontrol"
            footer={
              <Button disabled={complete.isPending} onClick={() => void send()}>
                Değerlendirmeyi tamamla
              </Button>
            }
          >
            <table className="w-full text-sm" aria-label="Değerlendirme kontrol">
              <thead className="text-left">
                <tr>
                  <th className="p-1">Öğrenci ID</th>
                  <th className="p-1">Öğrenci Adı Soyadı</th>
                  <th className="p-1">Değerlendirme</th>
                  <th className="p-1">Açıklama</th>
                </tr>
              </thead>
              <tbody>
                {students.map((student) => (
                  <tr key={student.id} className="border-t border-app-border">
                    <td className="p-1">{student.unique_id ?? student.id}</td>
                    <td className="p-1">{student.name_lastname}</td>
                    <td className="p-1">
                      <Badge>{rowOf(student.id).grade || '-'}</Badge>
                    </td>
                    <td className="p-1">{rowOf(student.id).explanation}</td>
                  </tr>
                ))}
              </tbody>
            </table>
            <Switch
              checked={notify}
              onCheckedChange={setNotify}
              label="Veli bilgilendirilsin mi?"
              className="mt-3"
            />
          </DialogContent>
        ) : null}
      </Dialog>
    </div>
  );
}
