import { describe, expect, it } from 'vitest';
import {
  bookletChoices,
  firstBooklet,
  keyRows,
  lessonChoices,
  lessonGains,
  withCancelled,
  withGain,
  withLetter,
} from './answer-key';
import type { AnswerKeyEntry } from './exam-scoring';

const entry = (booklet: string, question: string, letter: string, gains = 0): AnswerKeyEntry => ({
  booklet,
  answer_key_and_achievements: { [question]: letter, gains },
});

const list = [
  entry('B', 'turkce2', 'C'),
  entry('B', 'turkce10', 'A', 4),
  entry('B', 'turkce1', 'D'),
  entry('C', 'matematik1', 'E'),
  entry('B', 'matematik1', 'A'),
];

describe('answer-key page', () => {
  it('offers the booklets in order of appearance, starting at A when it is there', () => {
    expect(bookletChoices(list)).toEqual(['B', 'C']);
    expect(firstBooklet(bookletChoices(list))).toBe('B');
    expect(bookletChoices([])).toEqual(['A', 'B', 'C']);
    expect(firstBooklet(['C', 'A'])).toBe('A');
  });

  it('offers the lessons as question keys without digits', () => {
    expect(lessonChoices(list)).toEqual(['turkce', 'matematik']);
  });

  it('lists one lesson’s rows of one booklet by question number', () => {
    expect(keyRows(list, 'turkce', 'B').map((r) => [r.question, r.letter, r.gains, r.index])).toEqual([
      ['turkce1', 'D', 0, 2],
      ['turkce2', 'C', 0, 0],
      ['turkce10', 'A', 4, 1],
    ]);
    expect(keyRows(list, 'turkce', 'C')).toEqual([]);
  });

  it('corrects a letter keeping its outcome, and sets or clears an outcome', () => {
    expect(withLetter(list, 1, 'E')[1]).toEqual(entry('B', 'turkce10', 'E', 4));
    expect(withGain(list, 1, 0)[1]).toEqual(entry('B', 'turkce10', 'A', 0));
    expect(withGain(list, 0, 9)[0]).toEqual(entry('B', 'turkce2', 'C', 9));
  });

  it('cancels a question and takes it back, leaving the entry as it was', () => {
    const cancelled = withCancelled(list, 1, true);
    expect(cancelled[1]).toEqual({ ...entry('B', 'turkce10', 'A', 4), cancelled: true });
    expect(keyRows(cancelled, 'turkce', 'B').map((r) => r.cancelled)).toEqual([false, false, true]);
    expect(withCancelled(cancelled, 1, false)[1]).toEqual(entry('B', 'turkce10', 'A', 4));
  });

  it.each([
    ['sosyalbilgiler', ['Tarih', 'İnkılap Tarihi.Ünite 1', 'Sosyal Bilgiler']],
    ['fenbilimleri', ['Fizik', 'Kimya', 'Fen Bilimleri']],
    ['turkce', ['Türkçe', 'Dil Bilgisi', 'Edebiyat']],
    ['dinkulturu', ['Din Kültürü ve Ahlak Bilgisi']],
    ['ingilizce', ['İngilizce']],
  ])('offers %s the outcomes of its related lessons', (lesson, lessons) => {
    const gains = [...lessons, 'Matematik', 'Biyolojiye Giriş Dışı'].map((name, i) => ({
      id: i + 1,
      lesson: name,
    }));
    const offered = lessonGains(lesson, gains).map((g) => g.lesson);
    expect(offered).toEqual(lesson === 'fenbilimleri' ? [...lessons, 'Biyolojiye Giriş Dışı'] : lessons);
  });
});
