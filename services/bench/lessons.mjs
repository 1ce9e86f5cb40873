// Services' time for attendance and homework at school size: the roll-call
// list of a branch and its save, absences of about 2,000 students over 180
// days of roll calls, and the first page of 5,000 homework items. Loopback
// only, bounded in count; prints median and p95 of each.
import { performance } from "node:perf_hooks";
import { ADMIN, startServices } from "../tests/contract/support.mjs";

const rounds = Number(process.argv[2] ?? 20);

function summary(name, samples) {
  const sorted = [...samples].sort((a, b) => a - b);
  const at = (q) =>
    sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  console.log(
    `${name}: median ${at(0.5).toFixed(1)} ms, p95 ${at(0.95).toFixed(1)} ms (${samples.length} runs)`,
  );
}

async function timed(call) {
  const start = performance.now();
  const res = await call();
  if (res.status !== 200)
    throw new Error(`${res.status} ${JSON.stringify(res.data).slice(0, 200)}`);
  return [performance.now() - start, res.data];
}

const day = (offset) =>
  new Date(Date.UTC(2026, 0, 5) + offset * 86_400_000)
    .toISOString()
    .slice(0, 10);

const s = await startServices({ args: ["--seed-students", "2200"] });
try {
  const answer = await s.login(ADMIN);
  const auth = s.auth(answer);
  const company = answer.user.company_id;
  const branches = (
    await s.api.get(`/classesBranch/list?company_id=${company}`, auth)
  ).data;
  const sizes = [];
  for (const branch of branches) {
    const list = (
      await s.api.post(
        "/examination/list",
        {
          classes_branch: branch.id,
          examination_date: day(0),
          company_id: company,
        },
        auth,
      )
    ).data;
    sizes.push({ branch, list });
  }
  const students = sizes.reduce((sum, entry) => sum + entry.list.length, 0);
  console.log(`${branches.length} branches, ${students} definite students`);

  // 180 school days of roll calls in every branch, three absent each day.
  const fillStart = performance.now();
  for (let d = 0; d < 180; d += 1) {
    for (const { branch, list } of sizes) {
      if (list.length === 0) continue;
      const absent = [0, 1, 2].map(
        (k) => list[(d * 7 + k * 13) % list.length].id,
      );
      const res = await s.api.post(
        "/examination/add",
        {
          participants: false,
          classes_branch: branch.id,
          company_id: company,
          examination_info: [...new Set(absent)].map((id) => ({
            registration_id: id,
            examination_date: day(d),
            send_notification: false,
          })),
        },
        auth,
      );
      if (res.status !== 200) throw new Error(JSON.stringify(res.data));
    }
  }
  console.log(
    `filled 180 days of roll calls in ${((performance.now() - fillStart) / 1000).toFixed(1)} s`,
  );

  // The roll-call list of the branch closest to 40 students, and its save.
  const forty = [...sizes].sort(
    (a, b) => Math.abs(a.list.length - 40) - Math.abs(b.list.length - 40),
  )[0];
  const listSamples = [];
  const saveSamples = [];
  for (let i = 0; i < rounds; i += 1) {
    const [listMs, list] = await timed(() =>
      s.api.post(
        "/examination/list",
        {
          classes_branch: forty.branch.id,
          examination_date: day(200 + i),
          company_id: company,
        },
        auth,
      ),
    );
    listSamples.push(listMs);
    const [saveMs] = await timed(() =>
      s.api.post(
        "/examination/add",
        {
          participants: false,
          classes_branch: forty.branch.id,
          company_id: company,
          examination_info: list
            .slice(0, 5)
            .map((row) => ({
              registration_id: row.id,
              examination_date: day(200 + i),
              send_notification: true,
            })),
        },
        auth,
      ),
    );
    saveSamples.push(saveMs);
  }
  summary(
    `roll-call list (${forty.list.length} students, filter → rows)`,
    listSamples,
  );
  summary(
    `roll-call save (${forty.list.length} students, 5 absent, notices)`,
    saveSamples,
  );

  const absenceSamples = [];
  let rows = 0;
  for (let i = 0; i < rounds; i += 1) {
    const [ms, data] = await timed(() =>
      s.api.post(
        "/examination/absences",
        {
          classes_branch: "",
          examination_date: "",
          examination_date_start: day(0),
          examination_date_end: day(179),
          min_record_count: 1,
          company_id: company,
        },
        auth,
      ),
    );
    absenceSamples.push(ms);
    rows = data.length;
  }
  summary(
    `absences over 180 days (${students} students, ${rows} rows)`,
    absenceSamples,
  );

  // 5,000 homework items, each for one student; then the list's first page.
  const lesson = (
    await s.api.get(`/homeworks/lessons?company_id=${company}`, auth)
  ).data[0];
  const someone = sizes.find((entry) => entry.list.length > 0).list[0];
  const due =
    new Date(Date.now() + 30 * 86_400_000).toISOString().slice(0, 10) +
    "T10:00:00.000Z";
  for (let i = 0; i < 5000; i += 1) {
    const form = new FormData();
    for (const [key, value] of Object.entries({
      company_id: company,
      lessons_id: lesson.id,
      homework_details: `<p>Ödev ${i}</p>`,
      homework_time: due,
      registration_ids: JSON.stringify([
        { value: someone.id, label: someone.name_lastname },
      ]),
      individual_assignment: "true",
      classes_id: "",
      classes_branch_id: "",
    }))
      form.append(key, String(value));
    const res = await s.api.post("/homeworks/create", form, auth);
    if (res.status !== 200) throw new Error(JSON.stringify(res.data));
  }
  const listed = [];
  const open = [];
  for (let i = 0; i < rounds; i += 1) {
    listed.push(
      (
        await timed(() =>
          s.api.get(
            `/homeworks/list?company_id=${company}&page=1&limit=10&sortBy=`,
            auth,
          ),
        )
      )[0],
    );
    open.push(
      (
        await timed(() =>
          s.api.get(
            `/homeworks/list/open?company_id=${company}&page=1&limit=10&sortBy=`,
            auth,
          ),
        )
      )[0],
    );
  }
  summary("homework list of 5,000, first page of 10", listed);
  summary("open homework of 5,000 with participation, first page of 10", open);
} finally {
  await s.stop();
}
