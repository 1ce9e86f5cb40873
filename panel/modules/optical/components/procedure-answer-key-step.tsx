import { useState } from 'react';
import { LookupSelect } from '@shell/class-choice';
import { Alert, Button, Input, cn } from '@shell/ui';
import type { Gain } from '../api/answer-key';
import { BOOKLET_TYPES } from '../api/dat-lessons';
import {
  blockGains,
  chooseGain,
  chooseLetter,
  gainOf,
  letterOf,
  parseOrder,
  permutedBooklet,
  questionCount,
  wizardGainLabel,
} from '../api/exam-procedure';
import type { AnswerKeyEntry } from '../api/exam-scoring';
import type { StoredAnswerKey } from '../api/exam-procedure-query';

export interface KeyBlock {
  key: string;
  label: string;
  fieldLabels: string[];
  bubbleValues: string;
}

export interface AnswerKeyStepProps {
  blocks: readonly KeyBlock[];
  list: AnswerKeyEntry[];
  onChange: (list: AnswerKeyEntry[]) => void;
  deleteCount: string;
  onDeleteCount: (value: string) => void;
  gains: readonly Gain[];
  storedKeys: readonly StoredAnswerKey[];
  error?: string;
  countError?: string;
}

/** Booklet B as a reordering of an already keyed booklet, typed once. */
function Permutation({
  block,
  booklet,
  list,
  onChange,
}: {
  block: KeyBlock;
  booklet: string;
  list: AnswerKeyEntry[];
  onChange: (list: AnswerKeyEntry[]) => void;
}) {
  const sources = BOOKLET_TYPES.filter(
    (b) =>
      b !== booklet &&
      list.some(
        (e) =>
          e.booklet === b &&
          Object.keys(e.answer_key_and_achievements ?? {}).some((q) => q.startsWith(block.key)),
      ),
  );
  const [from, setFrom] = useState<string>('');
  const [order, setOrder] = useState('');
  const [message, setMessage] = useState<string | null>(null);
  const source = sources.includes(from as (typeof sources)[number]) ? from : (sources[0] ?? '');
  if (!source) return null;
  const count = questionCount(block.fieldLabels);
  const apply = () => {
    const parsed = parseOrder(order, count);
    if (typeof parsed === 'string') return setMessage(parsed);
    onChange(permutedBooklet(list, block.key, source, booklet, parsed));
    setMessage(`${booklet} kitapçığı ${source} kitapçığından oluşturuldu.`);
  };
  return (
    <details className="rounded-md border border-app-border p-2 text-sm">
      <summary className="cursor-pointer font-semibold">Başka kitapçığın sırasından oluştur</summary>
      <div className="mt-2 flex flex-col gap-2">
        <label className="flex items-center gap-2">
          Kaynak kitapçık
          <select
            className="rounded border px-2 py-1"
            value={source}
            onChange={(e) => setFrom(e.target.value)}
          >
            {sources.map((b) => (
              <option key={b}>{b}</option>
            ))}
          </select>
        </label>
        <label className="flex flex-col gap-1">
          {`${booklet} kitapçığının 1'den ${count}'e kadar sorularının ${source} kitapçığındaki numaraları`}
          <Input value={order} onChange={(e) => setOrder(e.target.value)} placeholder="ör. 20, 19, 18, …" />
        </label>
        <Button size="sm" variant="secondary" className="self-start" onClick={apply}>
          Sıradan Oluştur
        </Button>
        {message && <p role="status">{message}</p>}
      </div>
    </details>
  );
}

export function AnswerKeyStep(props: AnswerKeyStepProps) {
  const [stored, setStored] = useState<number | ''>('');
  const [booklet, setBooklet] = useState<string>('Tek Kitapçık');
  const [chosen, setChosen] = useState<string | null>(null);
  const block = props.blocks.find((b) => b.key === chosen) ?? props.blocks[0];
  const count = block ? questionCount(block.fieldLabels) : 0;
  const gains = block ? blockGains(block.key, props.gains) : [];
  const options = gains.map((g) => ({ value: g.id, label: wizardGainLabel(g) }));
  return (
    <div className="flex flex-col gap-4">
      <div>
        <h2 className="text-lg font-semibold">Cevap Anahtarı ve Kazanımlar</h2>
        <p className="text-sm">Belirtilen derslerde cevap anahtarı ve kazanımları doldurun.</p>
      </div>
      <Alert title="Derslerin Bulunduğu Blokları Seçin">
        Seçtiğiniz bloklar&apos;ın cevap anahtarı ve kazanımlarını girebilmeniz için değerlendirmesi yapılacak
        dersleri seçin
      </Alert>
      <div className="grid gap-3 md:grid-cols-3">
        <label className="flex flex-col gap-1 text-sm">
          Tanımlı cevap anahtarı
          <LookupSelect
            withDash
            placeholder="Tanımlı cevap anahtarı seçin"
            emptyText="Tanımlı cevap anahtarı bulunamadı."
            options={props.storedKeys.map((k) => ({ value: k.id, label: k.name ?? String(k.id) }))}
            value={stored}
            onValueChange={(value) => {
              setStored(value);
              const key = props.storedKeys.find((k) => k.id === value);
              props.onChange(key?.answer_key?.answer_key_and_achievements ?? []);
            }}
          />
        </label>
        <label className="flex flex-col gap-1 text-sm">
          Kitapçık Türü
          <select
            className="h-9 rounded-md border px-2"
            value={booklet}
            onChange={(e) => setBooklet(e.target.value)}
          >
            {BOOKLET_TYPES.map((b) => (
              <option key={b}>{b}</option>
            ))}
          </select>
        </label>
        <label className="flex flex-col gap-1 text-sm">
          Kaç yanlış 1 doğruyu götürür?
          <select
            className="h-9 rounded-md border px-2"
            value={props.deleteCount}
            onChange={(e) => props.onDeleteCount(e.target.value)}
          >
            <option value="0">Götürmesin</option>
            {['1', '2', '3', '4', '5'].map((v) => (
              <option key={v}>{v}</option>
            ))}
          </select>
          {props.countError && <span className="text-red-700">{props.countError}</span>}
        </label>
      </div>
      <fieldset>
        <legend className="mb-1 text-sm font-semibold">Ders blokları</legend>
        <div className="flex flex-wrap gap-3">
          {props.blocks.map((b) => (
            <label key={b.key} className="flex items-center gap-1 text-sm">
              <input
                type="radio"
                name="lesson-block"
                checked={b.key === block?.key}
                onChange={() => setChosen(b.key)}
              />
              {b.label.toLocaleUpperCase('tr')}
            </label>
          ))}
        </div>
      </fieldset>
      {props.error && (
        <p className="text-sm text-red-700" role="alert">
          {props.error}
        </p>
      )}
      {block && booklet !== 'Tek Kitapçık' && (
        <Permutation block={block} booklet={booklet} list={props.list} onChange={props.onChange} />
      )}
      {block && (
        <ol className="flex flex-col gap-2" aria-label={`${block.label} soruları`}>
          {Array.from({ length: count }, (_, i) => {
            const question = `${block.key}${i + 1}`;
            const letter = letterOf(props.list, booklet, question);
            return (
              <li key={question} className="flex flex-wrap items-center gap-3">
                <span className="w-8 text-right font-semibold">{i + 1}.</span>
                <div role="group" aria-label={`${i + 1}. soru`} className="flex gap-1">
                  {[...block.bubbleValues].map((value) => (
                    <button
                      key={value}
                      type="button"
                      aria-pressed={letter === value}
                      className={cn(
                        'h-8 w-8 rounded-full border text-sm',
                        letter === value && 'bg-primary-600 text-white',
                      )}
                      onClick={() => props.onChange(chooseLetter(props.list, booklet, question, value))}
                    >
                      {value}
                    </button>
                  ))}
                </div>
                {options.length > 0 && (
                  <LookupSelect
                    aria-label={`${i + 1}. soru kazanımı`}
                    className="min-w-64 flex-1"
                    withDash
                    placeholder="Kazanım seçin"
                    emptyText="Kazanım bulunamadı"
                    options={options}
                    disabled={!letter}
                    value={(() => {
                      const gain = gainOf(props.list, booklet, question);
                      return options.some((o) => o.value === gain) ? gain : '';
                    })()}
                    onValueChange={(value) =>
                      props.onChange(chooseGain(props.list, booklet, question, value === '' ? 0 : value))
                    }
                  />
                )}
              </li>
            );
          })}
        </ol>
      )}
    </div>
  );
}
