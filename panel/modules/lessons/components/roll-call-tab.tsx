import { useState } from 'react';
import { Link } from 'react-router';
import { BranchPicker, useClassLookup } from '@shell/class-choice';
import { useConfirm } from '@shell/dialogs';
import { usePermission } from '@shell/permissions';
import { useCompanyScope } from '@shell/session';
import { LoadError } from '@shell/table';
import { Alert, Badge, Button, Field, Spinner, Switch, DateField } from '@shell/ui';
import { useRollCall, useRollCallSave, type RollCallFilter } from '../api/attendance';
import {
  allNotified,
  allSelected,
  footerCounts,
  isSelectable,
  notificationType,
  notifies,
  rollCallBody,
  setAllNotified,
  toggleAll,
} from '../api/roll-call-rules';
import { lessonParts, type TodayLesson } from '../api/timetable-reading';
import { TodayLessons } from './today-lessons';

const todayText = () => {
  const now = new Date();
  return `${now.getFullYear()}-${String(now.getMonth() + 1).padStart(2, '0')}-${String(now.getDate()).padStart(2, '0')}`;
};

/** Taking a roll call: students who missed the day's lessons of a branch (or, switched, those who came). */
export function RollCallTab() {
  const { companyId } = useCompanyScope();
  const confirm = useConfirm();
  const canSave = usePermission('ROLE_LESSONS_EXAMINATION_CREATE');
  const branches = useClassLookup('classBranches');
  const [branch, setBranch] = useState<number | ''>('');
  const [date, setDate] = useState('');
  const [errors, setErrors] = useState<{ branch?: string; date?: string }>({});
  const [filter, setFilter] = useState<RollCallFilter | null>(null);
  const [selected, setSelected] = useState<Set<number>>(new Set());
  const [off, setOff] = useState<Set<number>>(new Set());
  const [participants, setParticipants] = useState(false);
  const [lesson, setLesson] = useState<TodayLesson | null>(null);
  const list = useRollCall(filter);
  const save = useRollCallSave();
  const students = filter ? (list.data ?? []) : [];
  const chosenBranch = branches.rows.find((row) => row.id === branch);

  const apply = (values: { branch: number | ''; date: string }) => {
    const found = {
      branch: values.branch === '' ? 'Lütfen şube belirtin' : undefined,
      date: values.date === '' ? 'Lütfen tarih belirtin.' : undefined,
    };
    setErrors(found);
    if (found.branch || found.date || values.branch === '') return;
    setSelected(new Set());
    setOff(new Set());
    setFilter({ branch: values.branch, date: values.date });
  };

  const counts = footerCounts(selected, off);
  const written = students.filter((student) => student.written).length;

  const finish = () =>
    void confirm({
      title: "Yoklama'yı Bitir",
      message: (
        <>
          <strong>{counts.selected}</strong> öğrenci için yoklama kaydedilecek ve velilere bildirim / SMS
          gönderilecek (<strong>{counts.notified}</strong> öğrenciye bildirim gönderilecek). Devam etmek
          istiyor musunuz?
        </>
      ),
      confirmLabel: "Yoklama'yı Bitir",
      successMessage: 'Yoklama başarıyla alındı.',
      onConfirm: async () => {
        await save.mutateAsync(
          rollCallBody({
            students,
            selected,
            off,
            participants,
            branch: filter!.branch,
            date: filter!.date,
            companyId,
          }),
        );
        setFilter(null);
        setBranch('');
        setDate('');
        setLesson(null);
        setSelected(new Set());
        setOff(new Set());
      },
    });

  return (
    <div className="flex flex-col gap-4">
      <form
        className="flex flex-wrap items-end gap-3"
        onSubmit={(event) => {
          event.preventDefault();
          setLesson(null);
          apply({ branch, date });
        }}
      >
        <Field label="Şube:" error={errors.branch} className="min-w-64">
          <BranchPicker withClassName value={branch} onValueChange={setBranch} />
        </Field>
        <Field label="Tarih:" error={errors.date}>
          <DateField value={date} onValueChange={(value) => setDate(value)} />
        </Field>
        <Button type="submit">Filtrele</Button>
      </form>
      <TodayLessons
        classId={chosenBranch ? Number(chosenBranch.classes_id) : undefined}
        branchId={chosenBranch?.id}
        chosen={lesson}
        onChoose={(picked) => {
          const today = todayText();
          setLesson(picked);
          setDate(today);
          apply({ branch, date: today });
        }}
      />
      {lesson ? (
        <p className="text-sm">
          Seçilen ders: {lessonParts(lesson).join(' · ')}. Yoklama gün ve şube için kaydedilir.
        </p>
      ) : null}
      {filter && list.isLoading ? (
        <p role="status" className="flex items-center gap-2 text-sm">
          <Spinner /> Öğrenci listesi yükleniyor...
        </p>
      ) : null}
      {filter && list.isError ? <LoadError onRetry={() => void list.refetch()} /> : null}
      {filter && list.data ? (
        <>
          {written > 0 ? (
            <Alert tone="info">
              Bu tarih için daha öncesinde bir yoklama alındı. Alınan yoklamada {written} öğrenci yok yazıldı.
              Yok yazılan öğrenciler alttaki listede koyu renkle gösterilmektedir. Daha önce yok yazılan bir
              öğrenci için artık bir değişiklik gerçekleştirilememektedir. Eğer bir yanlışlık olduğunu
              düşünüyorsanız lütfen{' '}
              <Link to="/tickets" className="underline">
                destek talebi oluşturunuz
              </Link>
              .
            </Alert>
          ) : null}
          <Alert tone="warning">
            Burada derse katılım sağlamayan öğrenciler işaretlenmelidir. Eğer öğrenci listelenmiyorsa derse
            katılım günleri kontrol edilmelidir. Derse katılanları işaretlemek için "Katılım Sağlayan
            Öğrencileri Seçmek İstiyorum" seçeneğini seçebilirsiniz.
          </Alert>
          <Switch
            checked={participants}
            onCheckedChange={setParticipants}
            label="Katılım Sağlayan Öğrencileri Seçmek İstiyorum"
          />
          <div className="overflow-x-auto rounded-md border border-app-border">
            <table className="w-full text-sm" aria-label="Yoklama listesi">
              <thead className="bg-app-subtle text-left">
                <tr>
                  <th className="w-10 p-2">
                    <input
                      type="checkbox"
                      aria-label="Tümünü seç"
                      checked={allSelected(students, selected)}
                      onChange={() => setSelected(toggleAll(students, selected))}
                    />
                  </th>
                  <th className="p-2">Öğrenci No</th>
                  <th className="p-2">Adı Soyadı</th>
                  <th className="p-2">Şube</th>
                  <th className="p-2">Bildirim Tipi</th>
                  <th className="p-2">
                    <Switch
                      checked={allNotified(students, off)}
                      onCheckedChange={(on) => setOff(setAllNotified(students, off, on))}
                      label="Bütün öğrencilere bildirim gönder"
                    />
                  </th>
                </tr>
              </thead>
              <tbody>
                {students.length === 0 ? (
                  <tr>
                    <td colSpan={6} className="p-4 text-center text-app-muted">
                      Herhangi bir sonuç bulunamadı.
                    </td>
                  </tr>
                ) : null}
                {students.map((student) => (
                  <tr key={student.id} className="border-t border-app-border">
                    <td className="p-2">
                      <input
                        type="checkbox"
                        aria-label={`${student.name_lastname ?? student.id} seç`}
                        disabled={!isSelectable(student)}
                        checked={selected.has(student.id)}
                        onChange={(event) => {
                          const next = new Set(selected);
                          if (event.target.checked) next.add(student.id);
                          else next.delete(student.id);
                          setSelected(next);
                        }}
                      />
                    </td>
                    <td className="p-2">{student.id}</td>
                    <td className={student.written ? 'p-2 font-bold' : 'p-2'}>
                      {student.name_lastname}
                      {student.remaining_lessons !== undefined && student.remaining_lessons > 0 ? (
                        <Badge tone="warning" className="ml-2">
                          Kalan ders hakkı: {student.remaining_lessons}
                        </Badge>
                      ) : null}
                      {student.remaining_lessons !== undefined && student.remaining_lessons <= 0 ? (
                        <Badge tone="danger" className="ml-2">
                          Ders hakkı bulunmuyor
                        </Badge>
                      ) : null}
                    </td>
                    <td className="p-2">{student.branch?.name}</td>
                    <td className="p-2">{notificationType(student)}</td>
                    <td className="p-2">
                      <Switch
                        aria-label={`${student.name_lastname ?? student.id} için bildirim gönder`}
                        disabled={student.written}
                        checked={notifies(off, student.id)}
                        onCheckedChange={(on) => {
                          const next = new Set(off);
                          if (on) next.delete(student.id);
                          else next.add(student.id);
                          setOff(next);
                        }}
                      />
                    </td>
                  </tr>
                ))}
              </tbody>
            </table>
          </div>
          <footer className="flex flex-wrap items-center gap-4 text-sm" aria-live="polite">
            <span>{counts.selected} Öğrenci seçildi.</span>
            <span>{counts.notified} öğrenciye bildirim gönderilecek.</span>
            {canSave ? (
              <Button className="ml-auto" disabled={counts.selected === 0 || save.isPending} onClick={finish}>
                Yoklama'yı Bitir
              </Button>
            ) : null}
          </footer>
        </>
      ) : null}
    </div>
  );
}
