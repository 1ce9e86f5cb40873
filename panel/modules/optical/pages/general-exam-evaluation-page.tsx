import { useState } from 'react';
import DOMPurify from 'dompurify';
import { useQueryClient } from '@tanstack/react-query';
import { useParams } from 'react-router';
import { ApiError, toast } from '@shell/api';
import { useConfirm } from '@shell/dialogs';
import { PageHeader } from '@shell/frame';
import { formatDate } from '@shell/format';
import { useCompanyScope } from '@shell/session';
import { Badge, Button, Card, Input } from '@shell/ui';
import { generalExamKeys } from '../api/general-exam-keys';
import { saveEvaluation, useExamEvaluation, type ExamStudent, type GeneralExam } from '../api/general-exams';
import {
  bulkPlan,
  noteError,
  rowValues,
  storedEvaluation,
  type RowValues,
  type Typed,
} from '../api/grade-rules';
import { DocumentLinks } from '@shell/assignment';
import { GradeImport } from '../components/grade-import';

const safeHtml = (html: string | null | undefined) =>
  DOMPurify.isSupported ? DOMPurify.sanitize(html ?? '') : (html ?? '').replace(/<[^>]*>/g, '');

function ExamCard({ exam }: { exam: GeneralExam }) {
  return (
    <Card className="grid gap-3 p-4 text-sm sm:grid-cols-2">
      <div className="sm:col-span-2">
        <h2 className="font-medium">Sınav Detayı</h2>
        <div
          className="prose max-w-none"
          dangerouslySetInnerHTML={{ __html: safeHtml(exam.exam_description) }}
        />
      </div>
      <p>
        <span className="font-medium">Sınav Tarihi: </span>
        {formatDate(exam.exam_date) || '-'}
      </p>
      <p>
        <span className="font-medium">Sınav Süresi: </span>
        {exam.duration_minutes ? `${exam.duration_minutes} dakika` : '-'}
      </p>
      <div>
        <span className="font-medium">Dokümanlar: </span>
        {exam.documents && exam.documents.length > 0 ? (
          <DocumentLinks addresses={exam.documents} wordFirst />
        ) : (
          '-'
        )}
      </div>
      <p>
        <span className="font-medium">Sınıf: </span>
        {exam.class?.name || '-'}
      </p>
      <p>
        <span className="font-medium">Şube: </span>
        {exam.branch?.name || '-'}
      </p>
    </Card>
  );
}

const evaluatorName = (student: ExamStudent) => {
  const who = storedEvaluation(student)?.evaluator;
  const name = [who?.name, who?.surname].filter(Boolean).join(' ');
  return name || 'Henüz değerlendirilmedi';
};

/** Grades (0–100) and written evaluations of one written exam; a finalised row is locked. */
export default function GeneralExamEvaluationPage() {
  const { id } = useParams();
  const { companyId, userId } = useCompanyScope();
  const confirm = useConfirm();
  const queryClient = useQueryClient();
  const query = useExamEvaluation(id);
  const [typed, setTyped] = useState<Record<number, Typed>>({});
  const [saved, setSaved] = useState<Record<number, RowValues>>({});
  const [touched, setTouched] = useState<Record<number, boolean>>({});
  const [saving, setSaving] = useState<ReadonlySet<number>>(new Set());
  const [bulkRunning, setBulkRunning] = useState(false);
  const exam = query.data ?? null;
  const students = exam?.students ?? [];
  const valuesOf = (student: ExamStudent) => rowValues(student, saved[student.id], typed[student.id]);
  const busy = bulkRunning || saving.size > 0;

  const type = (student: ExamStudent, change: Typed) =>
    setTyped((current) => ({ ...current, [student.id]: { ...current[student.id], ...change } }));

  const send = (student: ExamStudent, values: { note: number; description: string }) =>
    saveEvaluation({
      id: storedEvaluation(student)?.id,
      company_id: storedEvaluation(student)?.company_id ?? exam?.company_id ?? companyId,
      exam_id: storedEvaluation(student)?.exam_id ?? Number(id),
      registration_id: student.id,
      evaluation_note: values.note,
      evaluation_description: values.description,
      // The service records whoever is signed in; a finalised row keeps its evaluator there.
      evaluator_id: storedEvaluation(student)?.evaluator_id ?? userId,
      is_finalized: true,
    });

  const markSaved = (student: ExamStudent, note: string, description: string) =>
    setSaved((current) => ({ ...current, [student.id]: { note, description, finalized: true } }));

  const refresh = () =>
    queryClient.invalidateQueries({ queryKey: generalExamKeys.evaluation(companyId, id) });

  const saveOne = async (student: ExamStudent) => {
    const values = valuesOf(student);
    if (!values.note.trim() || !values.description.trim()) {
      toast.error('Lütfen not ve değerlendirme alanlarını doldurunuz.');
      return;
    }
    const error = noteError(values.note);
    if (error) {
      setTouched((current) => ({ ...current, [student.id]: true }));
      toast.error(error);
      return;
    }
    const name = student.name_lastname?.trim() || 'Öğrenci';
    await confirm({
      title: 'Değerlendirmeyi Kaydet',
      message: (
        <>
          <strong>{name}</strong> için değerlendirme kaydedilecek.
          <br />
          Kaydedilen değerlendirme velinin mobil uygulamasında hemen görünür.
          <br />
          Devam etmek istiyor musunuz?
        </>
      ),
      confirmLabel: 'Kaydet',
      onConfirm: async () => {
        setSaving((current) => new Set(current).add(student.id));
        try {
          await send(student, {
            note: Number(values.note.replace(',', '.')),
            description: values.description.trim(),
          });
          markSaved(student, values.note.trim(), values.description.trim());
          toast.success('Değerlendirme başarıyla kaydedildi.');
          void refresh();
        } catch (failure) {
          toast.error(
            failure instanceof ApiError && failure.message ? failure.message : 'Değerlendirme kaydedilemedi.',
          );
        } finally {
          setSaving((current) => {
            const next = new Set(current);
            next.delete(student.id);
            return next;
          });
        }
      },
    });
  };

  const saveAll = async () => {
    const plan = bulkPlan(students, valuesOf);
    if (plan.errors.length > 0) {
      toast.error('Lütfen hataları düzeltin:', {
        duration: 6000,
        description: (
          <ul className="list-disc pl-4">
            {plan.errors.map((error) => (
              <li key={error}>{error}</li>
            ))}
          </ul>
        ),
      });
      return;
    }
    if (plan.saves.length === 0 && plan.unsaveable.length === 0) {
      toast.warning('Kaydedilecek değerlendirme bulunamadı. Lütfen değerlendirme yapın.');
      return;
    }
    await confirm({
      title: 'Tüm Değerlendirmeleri Kaydet',
      message: (
        <>
          Tablodaki <strong>{plan.saves.length}</strong> öğrenci için değerlendirme kaydı gönderilecek;
          tamamlanmış değerlendirmeler de yeniden kaydedilir.
          {plan.skipped > 0 ? (
            <>
              <br />
              Notu girilmemiş <strong>{plan.skipped}</strong> öğrenci atlanır; bu öğrencilerin değerlendirmesi
              kaydedilmez.
            </>
          ) : null}
          {plan.withoutDescription > 0 ? (
            <>
              <br />
              Açıklaması boş <strong>{plan.withoutDescription}</strong> öğrencinin değerlendirmesi velilere
              &quot;-&quot; açıklamasıyla görünür.
            </>
          ) : null}
          <br />
          Kaydedilen değerlendirme velinin mobil uygulamasında hemen görünür.
          <br />
          Devam etmek istiyor musunuz?
        </>
      ),
      confirmLabel: 'Kaydet',
      onConfirm: async () => {
        setBulkRunning(true);
        let succeeded = 0;
        try {
          for (const name of plan.unsaveable) toast.error(`${name} için değerlendirme kaydedilemedi.`);
          // One after another: the parents' application sees each as it is stored.
          for (const save of plan.saves) {
            try {
              await send(save.student, { note: save.note, description: save.description });
              markSaved(save.student, String(save.note), save.description);
              succeeded += 1;
            } catch {
              toast.error(`${save.name} için değerlendirme kaydedilemedi.`);
            }
          }
        } finally {
          setBulkRunning(false);
        }
        if (succeeded > 0) toast.success(`${succeeded} değerlendirme başarıyla kaydedildi.`);
        void refresh();
      },
    });
  };

  if (query.isLoading)
    return (
      <div className="flex flex-col gap-3" aria-busy="true" aria-label="Yükleniyor">
        <div className="h-8 w-64 animate-pulse rounded bg-app-border" />
        <div className="h-32 animate-pulse rounded bg-app-border" />
      </div>
    );
  if (!exam)
    return (
      <div className="flex flex-col gap-4">
        <PageHeader title="Sınav Değerlendirme" />
        <p role="alert">Sınav bilgileri yüklenemedi.</p>
      </div>
    );

  return (
    <div className="flex flex-col gap-4">
      <PageHeader
        title={exam.exam_name || 'Sınav Değerlendirme'}
        actions={
          students.length > 0 ? (
            <GradeImport
              students={students}
              isLocked={(student) => valuesOf(student).finalized}
              onImport={(rows) =>
                setTyped((current) => {
                  const next = { ...current };
                  for (const row of rows) next[row.id] = { ...next[row.id], ...row.values };
                  return next;
                })
              }
            />
          ) : undefined
        }
      />
      <ExamCard exam={exam} />
      <section className="flex flex-col gap-2" aria-labelledby="evaluations-title">
        <h2 id="evaluations-title" className="text-base font-medium">
          Öğrenci Değerlendirmeleri
        </h2>
        {students.length === 0 ? (
          <p>Bu sınav için henüz değerlendirilecek öğrenci bulunmamaktadır.</p>
        ) : (
          <div className="overflow-x-auto" tabIndex={0} aria-label="Öğrenci değerlendirmeleri tablosu">
            <table className="w-full text-sm" aria-label="Öğrenci Değerlendirmeleri">
              <thead className="text-left">
                <tr>
                  <th className="p-2">Öğrenci No</th>
                  <th className="p-2">Öğrenci Adı</th>
                  <th className="p-2">Not</th>
                  <th className="p-2">Değerlendirme</th>
                  <th className="p-2">Değerlendiren</th>
                  <th className="p-2">Durum</th>
                  <th className="p-2">İşlemler</th>
                </tr>
              </thead>
              <tbody>
                {students.map((student) => {
                  const values = valuesOf(student);
                  const name = student.name_lastname?.trim() || 'Öğrenci bilgisi bulunamadı';
                  const error = touched[student.id] ? noteError(values.note) : null;
                  const rowSaving = saving.has(student.id);
                  return (
                    <tr key={student.id} className="border-t border-app-border align-top">
                      <td className="p-2">{student.unique_id || '-'}</td>
                      <td className="p-2">{name}</td>
                      <td className="p-2">
                        <Input
                          type="number"
                          inputMode="decimal"
                          step="0.0000000001"
                          placeholder="Not girin"
                          aria-label={`${name} notu`}
                          aria-invalid={error ? true : undefined}
                          disabled={values.finalized}
                          value={values.note}
                          onChange={(event) => type(student, { note: event.target.value })}
                          onBlur={() => setTouched((current) => ({ ...current, [student.id]: true }))}
                        />
                        {error ? <p className="text-xs text-red-600">{error}</p> : null}
                      </td>
                      <td className="p-2">
                        <Input
                          placeholder="Değerlendirme girin"
                          aria-label={`${name} değerlendirmesi`}
                          disabled={values.finalized}
                          value={values.description}
                          onChange={(event) => type(student, { description: event.target.value })}
                        />
                      </td>
                      <td className="p-2">{evaluatorName(student)}</td>
                      <td className="p-2">
                        {values.finalized ? (
                          <Badge tone="success">Tamamlandı</Badge>
                        ) : (
                          <Badge>Beklemede</Badge>
                        )}
                      </td>
                      <td className="p-2">
                        <Button
                          size="sm"
                          aria-label={`${name} Kaydet`}
                          disabled={values.finalized || rowSaving || bulkRunning}
                          onClick={() => void saveOne(student)}
                        >
                          {rowSaving ? 'Kaydediliyor...' : 'Kaydet'}
                        </Button>
                      </td>
                    </tr>
                  );
                })}
              </tbody>
            </table>
          </div>
        )}
        {students.length > 0 ? (
          <div>
            <Button disabled={busy} onClick={() => void saveAll()}>
              Tüm Değerlendirmeleri Kaydet
            </Button>
          </div>
        ) : null}
      </section>
    </div>
  );
}
