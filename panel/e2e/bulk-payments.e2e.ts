// The bulk import endpoints spoken to as the panel speaks to them: real HTTPS, real SQLite.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { account, callApi, startServicesOnTestPorts } from './auth-fixture';
import { ADMIN } from './frame-fixture';
import type { RunningServices } from './support/services';

type Row = Record<string, unknown>;

describe('bulk payment and registration endpoints', () => {
  let services: RunningServices;
  let token = '';
  let companyId = 0;
  const get = <T>(path: string) => callApi<T>(services, 'GET', path, undefined, token);
  const post = <T>(path: string, body: unknown) => callApi<T>(services, 'POST', path, body, token);

  beforeAll(async () => {
    services = await startServicesOnTestPorts();
    const { password } = account(services, ADMIN);
    const answer = await callApi<{ tokens: { access: { token: string } }; user: { company_id: number } }>(
      services,
      'POST',
      '/auth/login',
      { email: ADMIN, password },
    );
    token = answer.body.tokens.access.token;
    companyId = answer.body.user.company_id;
  });
  afterAll(async () => {
    await services?.stop();
  });

  it('records accepted payments, explains refused rows and lists the import in the history', async () => {
    const students = await get<{ results: Row[] }>(
      `/registration/certain/list?id=${companyId}&page=1&limit=1`,
    );
    const methods = await get<Row[]>(`/paymentmethod/list?company_id=${companyId}`);
    const cashes = await get<Row[]>(`/cashes/list?company_id=${companyId}`);
    const student = students.body.results[0]!;
    const base = {
      registration_id: String(student.id),
      payment_method_id: String(methods.body[0]!.id),
      transaction_date: '10.10.2025',
      price: '1250,50',
    };
    const validData = [
      base,
      { ...base, price: 'bin lira' },
      { ...base, registration_id: '999999' },
      { ...base, cash_id: 'yok-boyle-kasa' },
    ];
    const invalidData = [{ payment_note: 'eksik' }];
    const answer = await post<{ id: number; results: { row: number; success: boolean; message?: string }[] }>(
      '/bulk-transactions/payments/upload',
      { company_id: companyId, payments: { validData, invalidData, all: [] } },
    );
    expect(answer.status).toBe(200);
    expect(answer.body).toMatchObject({
      successful_transaction: 1,
      failed_transaction: 4,
      total_transaction: 5,
    });
    expect(answer.body.results.map((r) => r.message ?? 'ok')).toEqual([
      'ok',
      'Ödeme tutarı geçersiz.',
      'Öğrenci bulunamadı.',
      'Kasa bulunamadı.',
      'Satırda hatalı alanlar var.',
    ]);
    expect(cashes.status).toBe(200);

    const history = await get<{ results: Row[]; totalResults: number }>(
      `/bulk-transactions/payments/list?company_id=${companyId}&page=1&limit=10&sortBy=desc`,
    );
    expect(history.body.results[0]).toMatchObject({
      id: answer.body.id,
      type: 'Ödeme',
      transaction_status: true,
    });
    const registrations = await get<{ results: Row[] }>(
      `/bulk-transactions/registration/list?company_id=${companyId}&page=1&limit=10`,
    );
    expect(registrations.body.results.some((r) => r.id === answer.body.id)).toBe(false);
  });

  it.each([
    [2000, 200],
    [2001, 400],
  ])('takes %i rows in one request: %i', async (count, status) => {
    const rows = Array.from({ length: count }, () => ({ payment_note: 'x' }));
    const answer = await post<{ message?: string }>('/bulk-transactions/registration/upload', {
      company_id: companyId,
      registrations: { validData: [], invalidData: rows, all: rows },
    });
    expect(answer.status).toBe(status);
    if (status === 400) expect(answer.body.message).toBe("Çok fazla kayıt var. 2000'a kadar izin veriliyor");
  });

  it('refuses another institution and an unsigned caller', async () => {
    const foreign = await post('/bulk-transactions/payments/upload', {
      company_id: companyId + 999,
      payments: {},
    });
    expect(foreign.status).toBeGreaterThanOrEqual(400);
    const unsigned = await callApi(services, 'POST', '/bulk-transactions/payments/download', {
      company_id: companyId,
    });
    expect(unsigned.status).toBe(401);
  });
});
