import { useQuery } from '@tanstack/react-query';
import { useEffect, useRef, useState, type FormEvent } from 'react';
import { toast } from '@shell/api';
import { Link } from 'react-router';
import { formatMoney } from '@shell/format';
import { PageHeader } from '@shell/frame';
import { useCompanyScope } from '@shell/session';
import { Badge, Button, Card, CardContent, Field, MoneyInput, Switch, Textarea, DateField } from '@shell/ui';
import { fieldControlClasses } from '@shell/ui/input';
import { AccountSelect } from '@modules/finance-accounts';
import { StudentPicker } from '@modules/applications';
import { turkishToday } from '@modules/income-expenses';
import {
  defaultSelection,
  firstUnpaid,
  plansDiffer,
  statusOf,
  statusText,
  toggle,
  type InstalmentRow,
  type Selection,
} from '../api/collection';
import { methodAccountErrors } from '../api/payment-actions';
import {
  instalmentPlanQuery,
  MATURITY_METHOD_ID,
  paymentMethodsQuery,
  usePaymentCreate,
  type PaymentMethod,
} from '../api/payment-calls';
import { portalSettingsQuery } from '../api/earchive-calls';

interface Errors {
  student?: string;
  method?: string;
  date?: string;
  amount?: string;
  account?: string;
  maturity?: string;
  note?: string;
  instalments?: string;
}

const PAYMENT_GIB_NOTE =
  "e-Arşiv anahtarı açık: GİB'de taslak fatura da oluşturulur; taslak oluşturulamazsa ödeme kaydedilmez.";
const PAYMENT_EMAIL_NOTE =
  'Ödeme oluşturulunca, e-posta tercihlerinde ödeme bildirimi açık olan personele bilgi e-postası gider.';

/** The collection sheet: pick a student, tick instalments or type a different amount, choose where it goes. */
export default function PaymentCreatePage() {
  const { companyId } = useCompanyScope();
  const [studentId, setStudentId] = useState<number | null>(null);
  const [methodId, setMethodId] = useState<number | null>(null);
  const [date, setDate] = useState(turkishToday());
  const [bank, setBank] = useState<string | null>(null);
  const [cash, setCash] = useState<string | null>(null);
  const [maturity, setMaturity] = useState('');
  const [note, setNote] = useState('');
  const [different, setDifferent] = useState(false);
  const [selection, setSelection] = useState<Selection>({ ticked: [], amount: null });
  const [errors, setErrors] = useState<Errors>({});
  const methods = useQuery(paymentMethodsQuery(companyId));
  const plan = useQuery(instalmentPlanQuery(companyId, studentId));
  const create = usePaymentCreate();
  const portal = useQuery(portalSettingsQuery(companyId));
  const [invoice, setInvoice] = useState(false);
  const verified = portal.data?.verified === true;
  const lastPlan = useRef<InstalmentRow[] | undefined>(undefined);
  const rows = plan.data ?? [];
  const method: PaymentMethod | undefined = methods.data?.find((m) => m.id === methodId);

  // A plan whose rows differ from the last one seen resets the selection to its first unpaid instalment.
  useEffect(() => {
    if (!plan.data || !plansDiffer(lastPlan.current, plan.data)) return;
    lastPlan.current = plan.data;
    setDifferent(false);
    setSelection(defaultSelection(plan.data));
  }, [plan.data]);

  const reset = () => {
    setStudentId(null);
    lastPlan.current = undefined;
    setMethodId(null);
    setDate(turkishToday());
    setBank(null);
    setCash(null);
    setMaturity('');
    setNote('');
    setDifferent(false);
    setSelection({ ticked: [], amount: null });
    setErrors({});
  };

  const validate = (): Errors => {
    const found: Errors = {};
    if (studentId === null) found.student = 'Öğrenci seçin.';
    Object.assign(
      found,
      methodAccountErrors({ method, bank, cash, maturity }, turkishToday(), {
        method: 'Ödeme yöntemi belirtin.',
      }),
    );
    if (!date) found.date = 'Ödeme tarihini belirtin.';
    else if (date > turkishToday()) found.date = 'Bugünkü tarihten sonra bir tarih seçilemez.';
    // Any amount above zero: a remainder of a few kuruş must be payable.
    if (selection.amount === null || !(selection.amount > 0))
      found.amount = 'Lütfen ödeme tutarını belirtin.';
    if (note.trim().length < 3) found.note = 'Ödeme notu belirtin.';
    if (!different && selection.ticked.length === 0)
      found.instalments =
        'Lütfen bir taksit seçin veya alt kısımdaki farklı bir tutar seçeneğini aktif edin.';
    return found;
  };

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    const found = validate();
    setErrors(found);
    if (Object.keys(found).length > 0 || studentId === null || !method) return;
    await create.mutateAsync({
      registration_id: studentId,
      payment_method_id: method.id,
      transaction_date: date,
      payment_note: note.trim(),
      expiration_date: method.id === MATURITY_METHOD_ID ? maturity : '',
      bank_id: method.is_bank ? bank : null,
      cash_id: method.is_cash ? cash : null,
      price: selection.amount ?? 0,
      selectedInstallments: different
        ? []
        : selection.ticked.flatMap((n) => rows.filter((row) => row.installmentNo === n)),
      differentPrice: different,
      invoicePermission: invoice && verified,
    });
    toast.success('Ödeme başarıyla oluşturuldu.');
    reset();
  };

  const first = firstUnpaid(rows)?.installmentNo;
  return (
    <div className="space-y-4">
      <PageHeader title="Ödeme Oluştur" />
      <Card>
        <CardContent>
          <form className="grid gap-4" onSubmit={(event) => void submit(event)} noValidate>
            <Field label="Adı Soyadı:" required error={errors.student}>
              <StudentPicker
                lookup={{ withPeriod: true }}
                value={studentId ?? ''}
                clearable
                onValueChange={(value) => {
                  const id = value === '' ? null : Number(value);
                  if (id === studentId) void plan.refetch();
                  if (id === null) lastPlan.current = undefined;
                  setStudentId(id);
                }}
              />
            </Field>
            {studentId !== null ? (
              <section aria-labelledby="plan-title">
                <h2 id="plan-title" className="mb-2 font-semibold">
                  Ödeme Planı Tablosu:
                </h2>
                {errors.instalments ? (
                  <p role="alert" className="mb-2 text-sm text-red-600">
                    {errors.instalments}
                  </p>
                ) : null}
                <table className="w-full text-sm">
                  <thead>
                    <tr className="text-left">
                      <th scope="col">
                        <span className="sr-only">Seç</span>
                      </th>
                      <th scope="col">Taksit Sırası</th>
                      <th scope="col">Taksit Tutarı</th>
                      <th scope="col">Son Ödeme Tarihi</th>
                      <th scope="col">Ödenecek Tutar</th>
                      <th scope="col">Ödenen Tutar</th>
                      <th scope="col">Durumu</th>
                    </tr>
                  </thead>
                  <tbody>
                    {rows.map((row) => (
                      <tr key={row.installmentNo} className={row.isPay ? 'text-app-muted' : undefined}>
                        <td>
                          {row.isPay ? null : (
                            <input
                              type="checkbox"
                              aria-label={`${row.installmentNo}. Taksit`}
                              checked={selection.ticked.includes(row.installmentNo)}
                              disabled={different}
                              title={
                                row.installmentNo === first ? 'İlk ödenmemiş taksit seçili kalır.' : undefined
                              }
                              onChange={() =>
                                setSelection((current) => toggle(rows, current, row.installmentNo))
                              }
                            />
                          )}
                        </td>
                        <td>{row.installmentNo}. Taksit</td>
                        <td>{formatMoney(row.installmentAmount)}</td>
                        <td>{row.lastPaymentDate}</td>
                        <td>{formatMoney(row.remainingAmount)}</td>
                        <td>{formatMoney(row.paidAmount)}</td>
                        <td>
                          <Badge
                            tone={
                              statusOf(row) === 'paid'
                                ? 'success'
                                : statusOf(row) === 'late'
                                  ? 'danger'
                                  : 'neutral'
                            }
                          >
                            {statusText(row)}
                          </Badge>
                        </td>
                      </tr>
                    ))}
                  </tbody>
                </table>
              </section>
            ) : null}
            <div className="grid gap-4 md:grid-cols-2">
              <Field label="Ödeme Yöntemi:" required error={errors.method}>
                <select
                  className={fieldControlClasses}
                  value={methodId ?? ''}
                  onChange={(event) => {
                    setMethodId(event.target.value === '' ? null : Number(event.target.value));
                    setBank(null);
                    setCash(null);
                  }}
                >
                  <option value="">Ödeme yöntemi seçin</option>
                  {(methods.data ?? []).map((m) => (
                    <option key={m.id} value={m.id}>
                      {m.name}
                    </option>
                  ))}
                </select>
              </Field>
              <Field label="İşlem Tarihi:" required error={errors.date}>
                <DateField max={turkishToday()} value={date} onValueChange={(value) => setDate(value)} />
              </Field>
              <Field label="Ödenen Tutar:" required error={errors.amount}>
                <MoneyInput
                  value={selection.amount}
                  readOnly={!different}
                  onChange={(value) =>
                    setSelection((current) => ({
                      ...current,
                      amount: value !== null && value < 0 ? null : value,
                    }))
                  }
                />
              </Field>
              <Switch
                label="Ödeme Tutarını Farklı Gir :"
                checked={different}
                onCheckedChange={(on) => {
                  setDifferent(on);
                  setSelection(on ? { ticked: [], amount: 0 } : defaultSelection(rows));
                }}
              />
              {method?.is_bank ? (
                <Field label="Banka" required error={errors.account}>
                  <AccountSelect
                    type="bank"
                    value={bank}
                    onValueChange={setBank}
                    placeholder="Banka Seçin"
                    emptyText="Banka Bulunamadı"
                  />
                </Field>
              ) : null}
              {method?.is_cash ? (
                <Field label="Kasa" required error={errors.account}>
                  <AccountSelect
                    type="cash"
                    value={cash}
                    onValueChange={setCash}
                    placeholder="Kasa Seçin"
                    emptyText="Kasa Bulunamadı"
                  />
                </Field>
              ) : null}
              {method?.id === MATURITY_METHOD_ID ? (
                <Field label="Vade Tarihi:" required error={errors.maturity}>
                  <DateField
                    min={turkishToday()}
                    value={maturity}
                    onValueChange={(value) => setMaturity(value)}
                  />
                </Field>
              ) : null}
            </div>
            <Field label="Not" required error={errors.note}>
              <Textarea rows={3} value={note} onChange={(e) => setNote(e.target.value)} />
            </Field>
            <div className="grid gap-1">
              <Switch
                label="Otomatik e-Arşiv taslak fatura oluşturulsun."
                checked={invoice && verified}
                disabled={!verified}
                onCheckedChange={setInvoice}
              />
              {!portal.isLoading && !verified ? (
                <p className="text-sm">
                  (Doğrulanmış GIB bilgileriniz bulunmuyor.){' '}
                  <Link to="/account/settings" className="underline">
                    GIB Giriş ve Doğrulama
                  </Link>
                </p>
              ) : null}
              <p className="text-sm text-app-muted">
                Oluşturulan faturanızı imzalamak için G.İ.B. e-Arşiv kısmını ziyaret etmelisiniz.
              </p>
            </div>
            <p className="text-sm text-app-muted">
              {PAYMENT_EMAIL_NOTE}
              {invoice && verified ? ` ${PAYMENT_GIB_NOTE}` : ''}
            </p>
            <div>
              <Button type="submit" disabled={create.isPending}>
                Oluştur
              </Button>
            </div>
          </form>
        </CardContent>
      </Card>
    </div>
  );
}
