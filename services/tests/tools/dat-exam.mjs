// Reads a small optical exam from a DAT and an FMT file through the OMR API, as
// an institution's reader software would hand them over, and waits for its
// reading job: two lessons of ten questions, booklets A and B (B is A reversed),
// students named by identity number so that every sheet is matched.
const pad = (text, width) => [...text].concat(Array(width).fill(' ')).slice(0, width).join('');

export const KEY_A = { türkçe: 'ABCDEABCDE', matematik: 'EDCBAEDCBA' };
export const KEY_B = Object.fromEntries(Object.entries(KEY_A).map(([k, v]) => [k, [...v].reverse().join('')]));

const FMT = [
  'DENEME',
  'ADI SOYADI;1;24;',
  'TC KİMLİK NO;25;11;',
  'KİTAPÇIK;36;1;AB',
  'TÜRKÇE;37;10;ABCDE',
  'MATEMATİK;47;10;ABCDE',
].join('\r\n');

const row = (name, tc, booklet, lessons) =>
  pad(name, 24) + pad(tc, 11) + pad(booklet, 1) + pad(lessons.türkçe, 10) + pad(lessons.matematik, 10);

const other = (letter) => (letter === 'A' ? 'B' : 'A');

// A sheet's answers of one lesson: the first `correct` right, the next `wrong` wrong, the rest blank.
export function answers(key, correct, wrong) {
  return [...key].map((letter, j) => (j < correct ? letter : j < correct + wrong ? other(letter) : ' ')).join('');
}

/**
 * sheets: [{ name, tc, booklet ('A' | 'B' | other), lessons: { türkçe: 'AB C..', matematik: '...' } }]
 * Resolves to the exam id once the reading is done.
 */
export async function readDatExam({ omr, auth, company, name, sheets, keyB = true }) {
  const lines = [row('', '', 'A', KEY_A)];
  if (keyB) lines.push(row('', '', 'B', KEY_B));
  for (const sheet of sheets) lines.push(row(sheet.name, sheet.tc ?? '', sheet.booklet, sheet.lessons));
  const form = new FormData();
  form.append('company_id', String(company));
  form.append('dat_file', new Blob([Buffer.from(lines.join('\r\n') + '\r\n', 'utf8')]), 'deneme.dat');
  form.append('fmt_file', new Blob([FMT]), 'deneme.fmt');
  const fields = { name, exam_type: 'dat-fmt', correct_delete_count: '4', answer_key_and_achievements: '[]', score_type: 'lgs' };
  for (const [k, v] of Object.entries(fields)) form.append(k, v);
  const start = await omr.post('/omr/form/exam/dat-fmt/reading', form, auth);
  if (start.status !== 200) throw new Error(`exam start ${start.status} ${JSON.stringify(start.data)}`);
  const examId = start.data.exam_id;
  for (let i = 0; i < 300; i++) {
    const list = await omr.get('/omr/exams/list', { ...auth, params: { company_id: company, page: 1, limit: 50 } });
    const found = list.data.results?.find((r) => r.id === examId);
    if (found && found.exam_state !== 'İşleniyor') {
      if (found.exam_state !== 'Tamamlandı') throw new Error(`exam ${examId}: ${found.exam_state}`);
      return examId;
    }
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`exam ${examId} never finished`);
}

/** The exam's result records, in rank order. */
export async function examResults({ omr, auth, company, examId }) {
  const res = await omr.get('/omr/exams/result/list', {
    ...auth,
    params: { company_id: company, exam_id: examId, page: 1, limit: 10 },
  });
  if (res.status !== 200) throw new Error(`results ${res.status}`);
  return res.data.results;
}
