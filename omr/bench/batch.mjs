// A batch of sheets through the OMR service's job pool: one rendered photo
// uploaded once, read as an exam of N sheets; prints sheets per second and
// the services' memory before and after.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { ADMIN, root, startServices } from '../../services/tests/contract/support.mjs';

const count = Number(process.argv[2] ?? 500);
const tool = process.env.KELVORA_OMR_BIN ?? join(root, 'build/omr/kelvora-omr');
const work = mkdtempSync(join(tmpdir(), 'kelvora-omr-bench-'));
writeFileSync(join(work, 'a.json'), JSON.stringify({ tc: '12345678901', kitapcik: 'A', turkce1: 'A' }));
execFileSync(tool, ['render', join(root, 'omr/forms/tyt-120.json'), '--answers', join(work, 'a.json'),
  '--degrade', 'rotate3', '--out', join(work, 'sheet.jpg')]);

const s = await startServices();
const rss = () => {
  const pid = execFileSync('pgrep', ['-f', '--', `--data ${s.dir}`], { encoding: 'utf8' }).trim().split('\n')[0];
  const status = readFileSync(`/proc/${pid}/status`, 'utf8');
  return Number(/VmRSS:\s+(\d+)/.exec(status)[1]);
};
try {
  const admin = await s.login(ADMIN);
  const auth = s.auth(admin);
  const company = admin.user.company_id;
  const form = new FormData();
  form.append('images', new Blob([readFileSync(join(work, 'sheet.jpg'))], { type: 'image/jpeg' }), 'sheet.jpg');
  form.append('company_id', String(company));
  const [sheet] = (await s.omr.post('/omr/form/upload', form, auth)).data;
  const forms = (await s.omr.get('/omr/form/list', { ...auth, params: { company_id: company } })).data;
  const tyt = forms.find((f) => f.name === 'TYT-120');
  const rssBefore = rss();
  const started = Date.now();
  const start = await s.omr.post('/omr/form/exam/reading', {
    company_id: company, name: 'Bench', form_id: tyt.id, opticalForms: Array.from({ length: count }, () => sheet),
    answer_key_and_achievements: [{ booklet: 'A', answer_key_and_achievements: { turkce1: 'A', gains: 0 } }],
    correct_delete_count: '4',
  }, auth);
  let peak = rssBefore;
  for (;;) {
    const list = await s.omr.get('/omr/exams/list', { ...auth, params: { company_id: company } });
    peak = Math.max(peak, rss());
    if (list.data.results.find((r) => r.id === start.data.exam_id)?.exam_state === 'Tamamlandı') break;
    await new Promise((r) => setTimeout(r, 50));
  }
  const seconds = (Date.now() - started) / 1000;
  console.log(JSON.stringify({ sheets: count, seconds, sheets_per_second: Math.round((count / seconds) * 10) / 10,
    services_rss_kib_before: rssBefore, services_rss_kib_peak: peak }));
} finally {
  await s.stop();
  rmSync(work, { recursive: true, force: true });
}
