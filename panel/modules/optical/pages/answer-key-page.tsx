import { useQuery } from '@tanstack/react-query';
import { useMemo, useState } from 'react';
import { useParams } from 'react-router';
import { toast } from '@shell/api';
import { LookupSelect } from '@shell/class-choice';
import { useConfirm } from '@shell/dialogs';
import { PageHeader } from '@shell/frame';
import { useCompanyScope } from '@shell/session';
import { LoadError } from '@shell/table';
import { Button, Card, CardContent, EmptyState, cn } from '@shell/ui';
import {
  bookletChoices,
  firstBooklet,
  gainLabel,
  keyRows,
  lessonChoices,
  lessonGains,
  withCancelled,
  withGain,
  withLetter,
} from '../api/answer-key';
import { answerKeyOptions, gainsOptions, useSaveAnswerKey } from '../api/answer-key-query';
import type { AnswerKeyEntry } from '../api/exam-scoring';

const LETTERS = ['A', 'B', 'C', 'D', 'E'] as const;

export default function AnswerKeyPage() {
  const { id } = useParams();
  const examId = /^\d+$/.test(id ?? '') ? Number(id) : null;
  if (examId === null) return <EmptyState title="Sınav bulunamadı." />;
  return <AnswerKeyEditor examId={examId} />;
}

function AnswerKeyEditor({ examId }: { examId: number }) {
  const { companyId } = useCompanyScope();
  const query = useQuery(answerKeyOptions(companyId, examId));
  const gains = useQuery(gainsOptions(companyId));
  const save = useSaveAnswerKey(companyId, examId);
  const confirm = useConfirm();
  const loaded = query.data?.answer_key;
  // The working copy is taken again whenever a new list arrives.
  const [working, setWorking] = useState<{ from: unknown; list: AnswerKeyEntry[] }>({ from: null, list: [] });
  if (loaded && working.from !== loaded) setWorking({ from: loaded, list: loaded });
  const list = working.list;
  const booklets = useMemo(() => bookletChoices(list), [list]);
  const lessons = useMemo(() => lessonChoices(list), [list]);
  const [booklet, setBooklet] = useState<string | null>(null);
  const [lesson, setLesson] = useState<string | null>(null);
  const chosenBooklet = booklet && booklets.includes(booklet) ? booklet : firstBooklet(booklets);
  const chosenLesson = lesson && lessons.includes(lesson) ? lesson : (lessons[0] ?? '');
  const rows = keyRows(list, chosenLesson, chosenBooklet);
  const offered = useMemo(() => lessonGains(chosenLesson, gains.data ?? []), [chosenLesson, gains.data]);
  const options = offered.map((g) => ({ value: g.id, label: gainLabel(g) }));
  const edit = (next: AnswerKeyEntry[]) => setWorking({ from: working.from, list: next });

  const askSave = () =>
    void confirm({
      title: 'Cevap Anahtarları ve Kazanımlar',
      message: (
        <>
          <p>Cevap anahtarı ve kazanımlar güncellenecek.</p>
          <p>Aynı sınav kodundaki bütün sınavların sonuçları yeniden hesaplanır ve velilere yansır.</p>
          <p>Devam etmek istiyor musunuz?</p>
        </>
      ),
      confirmLabel: 'Kaydet',
      tone: 'primary',
      onConfirm: () =>
        save
          .mutateAsync(list)
          .then(() => toast.success('Cevap anahtarı ve kazanımlar başarıyla güncellendi')),
    });

  if (query.isError) return <LoadError onRetry={() => void query.refetch()} />;
  return (
    <>
      <PageHeader
        description={query.data?.name}
        actions={
          <Button onClick={askSave} disabled={save.isPending || !loaded}>
            Kaydet
          </Button>
        }
      />
      <div className="grid gap-4 md:grid-cols-[16rem_1fr]">
        <Card>
          <CardContent className="flex flex-col gap-4 pt-4">
            <fieldset>
              <legend className="mb-1 text-sm font-semibold">Kitapçık Türü</legend>
              <div className="flex flex-wrap gap-2">
                {booklets.map((b) => (
                  <label key={b} className="flex items-center gap-1 text-sm">
                    <input
                      type="radio"
                      name="booklet"
                      checked={b === chosenBooklet}
                      onChange={() => setBooklet(b)}
                    />
                    {b}
                  </label>
                ))}
              </div>
            </fieldset>
            <fieldset>
              <legend className="mb-1 text-sm font-semibold">Ders Seçin</legend>
              <div className="flex flex-col gap-1">
                {lessons.map((l) => (
                  <label key={l} className="flex items-center gap-1 text-sm">
                    <input
                      type="radio"
                      name="lesson"
                      checked={l === chosenLesson}
                      onChange={() => setLesson(l)}
                    />
                    {l.toLocaleUpperCase('tr')}
                  </label>
                ))}
              </div>
            </fieldset>
          </CardContent>
        </Card>
        <Card>
          <CardContent className="flex flex-col gap-2 pt-4">
            <h2 className="font-semibold">
              {chosenLesson.toLocaleUpperCase('tr')} - {chosenBooklet} Kitapçığı
            </h2>
            <p className="text-xs text-app-muted">
              İptal edilen soru LGS sınavlarında herkes için doğru sayılır, diğer sınavlarda değerlendirmeden
              çıkarılır.
            </p>
            {query.isLoading ? (
              <div className="h-40 animate-pulse rounded-md bg-app-muted/20" />
            ) : rows.length === 0 ? (
              <p className="text-sm text-app-muted">Bu kitapçıkta bu dersin sorusu yok.</p>
            ) : (
              <ol className="flex flex-col gap-2" aria-label="Sorular">
                {rows.map((row, i) => (
                  <li key={row.index} className="flex flex-wrap items-center gap-3">
                    <span className="w-8 text-right font-semibold">{i + 1}.</span>
                    <div role="radiogroup" aria-label={`${i + 1}. soru cevabı`} className="flex gap-1">
                      {LETTERS.map((letter) => (
                        <label
                          key={letter}
                          className={cn(
                            'flex h-8 w-8 cursor-pointer items-center justify-center rounded-full border text-sm',
                            row.letter === letter && 'bg-primary-600 text-white',
                          )}
                        >
                          <input
                            type="radio"
                            className="sr-only"
                            name={`q-${row.index}`}
                            aria-label={letter}
                            checked={row.letter === letter}
                            onChange={() => edit(withLetter(list, row.index, letter))}
                          />
                          {letter}
                        </label>
                      ))}
                    </div>
                    <LookupSelect
                      aria-label={`${i + 1}. soru kazanımı`}
                      className="min-w-64 flex-1"
                      withDash
                      placeholder="Kazanım seçin"
                      emptyText="Kazanım bulunamadı"
                      options={options}
                      disabled={!row.letter}
                      value={options.some((o) => o.value === row.gains) ? row.gains : ''}
                      onValueChange={(value) => edit(withGain(list, row.index, value === '' ? 0 : value))}
                    />
                    <label className="flex items-center gap-1 text-sm">
                      <input
                        type="checkbox"
                        checked={row.cancelled}
                        onChange={(e) => edit(withCancelled(list, row.index, e.target.checked))}
                      />
                      İptal
                    </label>
                  </li>
                ))}
              </ol>
            )}
          </CardContent>
        </Card>
      </div>
    </>
  );
}
