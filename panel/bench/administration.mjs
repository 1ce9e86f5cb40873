/* global console, process, window */
// The administration pages in headless chromium: the permission editor's first render with every id (the
// administrator role opened for editing), and the users list of an institution with 500 users.
import { callService, freshDashboard, report, shownAfter, withPanelBench } from './support.mjs';

const runs = Number(process.argv[2] ?? 20);

await withPanelBench({ name: 'administration', seedStudents: 30 }, async (bench) => {
  const { origin, context, admin } = bench;
  const page = await context.newPage();
  await bench.signIn(page);

  const call = (method, path, body, token) => callService(bench.ca, bench.api, method, path, { body, token });
  const signedIn = await call('POST', '/auth/login', { email: admin.email, password: admin.password });
  const token = signedIn.tokens.access.token;
  const company = signedIn.user.company_id;
  const roles = await call('GET', `/roles/list?company_id=${company}`, undefined, token);
  const existing = (await call('GET', `/users/list?company_id=${company}`, undefined, token)).totalResults;
  for (let start = existing; start < 500; start += 8) {
    await Promise.all(
      Array.from({ length: Math.min(8, 500 - start) }, (_, i) =>
        call(
          'POST',
          `/users/create?company_id=${company}`,
          {
            name: `Kullanıcı${start + i}`,
            surname: 'Deneme',
            email: `kullanici${start + i}@ornek.com.tr`,
            role_id: roles[(start + i) % roles.length].id,
            branches: [company],
          },
          token,
        ),
      ),
    );
  }

  const editor = [];
  const users = [];
  const ids = (await call('GET', '/roles/all-keys-list', undefined, token)).length;
  for (let run = 0; run < runs + 1; run += 1) {
    await freshDashboard(page, origin);
    let started = Date.now();
    await page.evaluate(() => (window.location.hash = '#/users'));
    await shownAfter(page, 'tbody tr td');
    const listed = Date.now() - started;

    await page.evaluate(() => (window.location.hash = '#/users/permissions'));
    const row = page.getByRole('row').filter({ hasText: 'Yönetici' });
    await row.getByRole('button', { name: 'Güncelle' }).waitFor();
    started = Date.now();
    await row.getByRole('button', { name: 'Güncelle' }).click();
    await shownAfter(page, '[data-testid="permission-editor"] td input[type="checkbox"]', ids);
    const drawn = Date.now() - started;
    if (run >= 1) {
      users.push(listed);
      editor.push(drawn);
    }
  }
  const direct = [];
  for (let run = 0; run < runs; run += 1) {
    const started = Date.now();
    await call('GET', `/users/list?company_id=${company}&limit=500`, undefined, token);
    direct.push(Date.now() - started);
  }
  console.log(`administration: permission editor with every id (${ids}), users list with 500 users`);
  report('permission editor first render', editor, 34);
  report('users page first rows', users, 34);
  report('/users/list, all 500 in one page', direct, 34);
});
