import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { callApi, startAuthEnvironment, type AuthEnvironment } from './auth-fixture';
import { ACCOUNTANT, ADMIN, apiSignIn, appPath, signedInPage, waitForPath } from './frame-fixture';

const CARDS = [
  'Bugünün Dersleri',
  'Yeni Ön Kayıtlar',
  'Bugünkü Tahsilatlar',
  'Geciken Taksitler',
  'Bugünkü Devamsızlıklar',
];

interface Lookup {
  id: number;
  classes_id?: number;
  is_active?: boolean;
  is_cash?: boolean;
  number_of_installments?: number;
}

interface Overdue {
  totalResults: number;
  results: { name_lastname: string; day_difference: number }[];
  stats: { total_balance: number };
}

describe('dashboard cards', () => {
  let env: AuthEnvironment;
  beforeAll(async () => {
    env = await startAuthEnvironment();
  });
  afterAll(async () => {
    await env?.close();
  });

  const turkishToday = () =>
    new Intl.DateTimeFormat('en-CA', { timeZone: 'Europe/Istanbul' }).format(new Date()).slice(0, 10);

  it('shows the administrator the day in figures read from the services, each card leading to its list', async () => {
    const page = await signedInPage(env, ADMIN);
    const { token, user } = await apiSignIn(env, ADMIN);
    const get = async <T>(path: string) =>
      (await callApi<T>(env.services, 'GET', path, undefined, token)).body;
    const pre = await get<{ totalResults: number }>(`/registration/pre/list?id=${user.company_id}&limit=1`);
    const day = turkishToday();
    const payments = await get<{ totalResults: number; results: { price: number | string }[] }>(
      `/payments/list?company_id=${user.company_id}&start_date=${day}&end_date=${day}&limit=5000`,
    );
    const sum = payments.results.reduce((total, row) => total + Math.round(Number(row.price) * 100), 0) / 100;
    // A student whose first two instalments fell due months ago.
    const lookup = (path: string) => get<Lookup[]>(`${path}?company_id=${user.company_id}`);
    const classes = await lookup('/classes/list');
    const branch = (await lookup('/classesBranch/list')).find((b) => b.classes_id === classes[0]!.id)!;
    const three = (await lookup('/paymentinstallment/list')).find((o) => o.number_of_installments === 3)!;
    const created = await callApi(
      env.services,
      'POST',
      '/registration/certain/new/create',
      {
        registration_application_id: user.company_id,
        identity: '52345678900',
        name_lastname: 'Gecikmeli Öğrenci',
        date_of_birth: '2012-04-05',
        email: 'gecikmeli@ornek.com.tr',
        phone: '5321234568',
        active_period: String((await lookup('/periods/list')).find((p) => p.is_active)!.id),
        class: String(classes[0]!.id),
        class_branch: String(branch.id),
        payment_method: String((await lookup('/paymentmethod/list')).find((m) => m.is_cash)!.id),
        payment_installment: String(three.id),
        registration_fee: '3000',
        monthly_date: '1',
        installment_maturity_range: '1',
        first_installment_date: `${new Date().getUTCFullYear() - 1}-10-01`,
        address: 'Bağdat Cad. No: 12, Kadıköy',
        isUpdate: false,
      },
      token,
    );
    expect(created.status).toBe(200);
    const overdue = await get<Overdue>(
      `/payments/debt/list?company_id=${user.company_id}&page=1&limit=5&is_active_period=true`,
    );
    expect(overdue.totalResults).toBeGreaterThan(0);
    // The cards read their figures when the page opens: open it again now that the student exists.
    await page.reload();

    const cards = page.getByTestId('dashboard-cards').getByRole('region');
    await expect.poll(() => cards.locator('h2').allInnerTexts()).toEqual(CARDS);
    const card = (name: string) => page.getByRole('region', { name });
    await expect
      .poll(() => card('Yeni Ön Kayıtlar').locator('p').first().innerText())
      .toBe(String(pre.totalResults));
    const money = new Intl.NumberFormat('tr-TR', { minimumFractionDigits: 2, maximumFractionDigits: 2 });
    await expect
      .poll(() => card('Bugünkü Tahsilatlar').locator('p').first().innerText())
      .toBe(`${money.format(sum)} ₺`);
    const late = card('Geciken Taksitler');
    await expect
      .poll(() => late.locator('p').first().innerText())
      .toBe(`${money.format(overdue.stats.total_balance)} ₺`);
    await late.getByText(`${overdue.totalResults} öğrencinin taksidi gecikti`).waitFor();
    const longest = late.getByRole('list', { name: 'En uzun gecikenler' }).getByRole('listitem');
    expect(await longest.count()).toBe(overdue.results.length);
    expect(await longest.first().innerText()).toContain(overdue.results[0]!.name_lastname);
    // The demo has no stored weekly timetable.
    await card('Bugünün Dersleri').getByText('Kayıtlı ders programı yok.').waitFor();

    await card('Yeni Ön Kayıtlar').getByRole('link', { name: 'Ön kayıtlara git' }).click();
    await waitForPath(page, '/applications/registration');
    expect(appPath(page)).toContain('tabState%5Bkey%5D=pre');
    await page.getByRole('tab', { name: /Ön Kayıt/, selected: true }).waitFor();

    await page.goBack();
    await late.getByRole('link', { name: 'Geciken ödemelere git' }).click();
    await waitForPath(page, '/finance/operations/debt-inquiry');
    await page.getByRole('heading', { name: 'Geciken Ödemeler' }).waitFor();
  });

  it('shows the accountant the collections and overdue instalments only, and a failed figure with a retry', async () => {
    const page = await signedInPage(env, ACCOUNTANT);
    // The accountant may open the payments, not the registrations or the roll call.
    const cards = page.getByTestId('dashboard-cards').getByRole('region');
    await expect
      .poll(() => cards.locator('h2').allInnerTexts())
      .toEqual(['Bugünkü Tahsilatlar', 'Geciken Taksitler']);

    for (const [name, address] of [
      ['Bugünkü Tahsilatlar', '**/v1/payments/list?**'],
      ['Geciken Taksitler', '**/v1/payments/debt/list?**'],
    ] as const) {
      await page.route(address, (route) => route.fulfill({ status: 503, body: '' }));
      await page.reload();
      const failed = page.getByRole('region', { name });
      await failed.getByText('Bir şeyler ters gitti.').waitFor();
      // The other cards are not taken down with it.
      expect(await page.getByText('Bir şeyler ters gitti.').count()).toBe(1);
      await page.unroute(address);
      await failed.getByRole('button', { name: 'Tekrar Dene' }).click();
      await failed.getByText(/₺$/).waitFor();
    }
  });

  // After the administrator's journey, which expects no stored timetable yet.
  it("counts today's lessons from the stored weekly timetable", async () => {
    const { token, user } = await apiSignIn(env, ADMIN);
    const company = `company_id=${user.company_id}`;
    const branches = (
      await callApi<{ id: number; classes_id: number }[]>(
        env.services,
        'GET',
        `/classesBranch/list?${company}`,
        undefined,
        token,
      )
    ).body;
    // Today's weekday from Monday: three lessons in one branch, two in another, none on other days.
    const today = (new Date().getDay() + 6) % 7;
    const week = (subjects: string[]) =>
      Array.from({ length: 7 }, (_, day) =>
        day === today ? subjects.map((subject) => ({ subject, teacher: '' })) : [],
      );
    const [first, second] = branches;
    const saved = await callApi(
      env.services,
      'POST',
      '/timetable/create-new',
      {
        company_id: user.company_id,
        settings: {
          workDays: [0, 1, 2, 3, 4, 5, 6],
          classHours: [
            { startTime: '08:40', endTime: '09:20' },
            { startTime: '09:30', endTime: '10:10' },
            { startTime: '10:20', endTime: '11:00' },
          ],
        },
        timetables: [
          {
            classId: String(first!.classes_id),
            section: String(first!.id),
            schedule: week(['Matematik', 'Fizik', 'Kimya']),
          },
          {
            classId: String(second!.classes_id),
            section: String(second!.id),
            schedule: week(['Tarih', 'Coğrafya']),
          },
        ],
        teacher_settings: {},
      },
      token,
    );
    expect(saved.status).toBe(200);

    const page = await signedInPage(env, ADMIN);
    const card = page.getByRole('region', { name: 'Bugünün Dersleri' });
    await card.getByText('ders saati, 2 şubede; ilk ders 08:40').waitFor();
    expect(await card.locator('p').first().innerText()).toBe('5');
    await card.getByRole('link', { name: 'Yoklamaya git' }).click();
    await waitForPath(page, '/lessons/examination');
  });
});
