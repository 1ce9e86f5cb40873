// The plan the definite-registration sheet previews is the plan the services then store: the same terms go
// through the sheet's own body builder to the real services, and the stored rows are compared with the
// preview's rows over a table of dates (month ends, leap years, year ends, a given first date).
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import {
  DEFINITE_FIELDS,
  definiteBody,
  formValues,
  seedFor,
  type DefiniteValues,
} from '../modules/applications/api/definite-registration';
import { makePlan, termsOf } from '../modules/applications/api/instalment-plan';
import { account, callApi, startServicesOnTestPorts } from './auth-fixture';
import { ADMIN } from './frame-fixture';
import type { RunningServices } from './support/services';

interface Lookup {
  id: number;
  name?: string;
  is_active?: boolean;
  classes_id?: number;
  number_of_installments?: number;
}

describe('instalment plan preview', () => {
  let services: RunningServices;
  let token: string;
  let companyId: number;
  let base: DefiniteValues;
  let options: Lookup[];

  const get = async <T>(path: string) => {
    const answer = await callApi<T>(services, 'GET', path, undefined, token);
    if (answer.status !== 200) throw new Error(`${path}: ${answer.status}`);
    return answer.body;
  };
  const rows = (body: unknown) =>
    (Array.isArray(body) ? body : ((body as { results?: Lookup[] }).results ?? [])) as Lookup[];

  beforeAll(async () => {
    services = await startServicesOnTestPorts();
    const login = await callApi<{ tokens: { access: { token: string } }; user: { company_id: number } }>(
      services,
      'POST',
      '/auth/login',
      { email: ADMIN, password: account(services, ADMIN).password },
    );
    token = login.body.tokens.access.token;
    companyId = login.body.user.company_id;
    const lookup = async (path: string) => rows(await get(`${path}?company_id=${companyId}`));
    const periods = await lookup('/periods/list');
    const classes = await lookup('/classes/list');
    const branches = await lookup('/classesBranch/list');
    const methods = await lookup('/paymentmethod/list');
    options = await lookup('/paymentinstallment/list');
    const cls = classes[0]!;
    base = {
      ...formValues(seedFor('new'), 'new', false),
      active_period: periods.find((row) => row.is_active)!.id,
      class: cls.id,
      class_branch: branches.find((row) => Number(row.classes_id) === cls.id)!.id,
      address: 'Atatürk Caddesi No: 1, Çankaya',
      payment_method: methods[0]!.id,
      email: 'plan@ornek.com.tr',
      phone: '5321112233',
    };
  });
  afterAll(async () => {
    await services?.stop();
  });

  const optionFor = (count: number) => options.find((row) => row.number_of_installments === count)!.id;

  // [case, fee, instalments, due day, interval, first instalment date, registration date]
  const cases: [string, number, number, string, number, string, string][] = [
    ['due day ahead of the registration', 12000, 3, '15', 1, '', '2026-09-01'],
    ['due day passed, into the next month', 10000, 3, '10', 1, '', '2026-09-20'],
    ['day 29 through February of a common year', 4500.5, 4, '29', 1, '', '2027-01-30'],
    ['day 29 through February of a leap year', 999.99, 2, '29', 1, '', '2028-01-31'],
    ['every second month over the year end', 24000, 6, '28', 2, '', '2026-11-29'],
    ['a first date on the 31st, later ones on the due day', 7000, 3, '5', 3, '2027-01-31', '2026-12-21'],
    ['six months apart, remainder on the last', 100, 3, '1', 6, '', '2026-08-31'],
  ];

  it.each(cases)('%s', async (_, fee, count, day, interval, first, registered) => {
    const values: DefiniteValues = {
      ...base,
      identity: `5${String(Math.floor(Math.random() * 1e10)).padStart(10, '0')}`,
      name_lastname: `Plan Öğrencisi ${count}${day}`,
      registration_fee: fee,
      payment_installment: optionFor(count),
      monthly_date: day,
      installment_maturity_range: interval,
      first_installment_date: first,
      created_at: registered,
    };
    const preview = makePlan(termsOf(values, { mode: 'new', seed: seedFor('new'), options })!);
    expect(preview).toHaveLength(count);

    const body = definiteBody(seedFor('new'), values, new Set(DEFINITE_FIELDS), 'new', companyId);
    const created = await callApi<{ id: number }[]>(
      services,
      'POST',
      '/registration/certain/new/create',
      body,
      token,
    );
    expect(created.status).toBe(200);
    const stored = await get<{ installmentNo: number; installmentAmount: number; lastPaymentDate: string }[]>(
      `/payments/installment/list?company_id=${companyId}&registration_id=${created.body[0]!.id}`,
    );
    expect(stored.map((row) => [row.installmentNo, row.installmentAmount, row.lastPaymentDate])).toEqual(
      preview.map((row) => [row.number, row.amountKurus / 100, row.due]),
    );
  });
});
