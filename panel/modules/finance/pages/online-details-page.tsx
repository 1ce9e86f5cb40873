import type { ReactNode } from 'react';
import { useQuery } from '@tanstack/react-query';
import { useLocation, useNavigate, useParams } from 'react-router';
import { PageHeader } from '@shell/frame';
import { useCompanyScope } from '@shell/session';
import { LoadError } from '@shell/table';
import { Badge, Button, Card, CardContent, CardHeader, CardTitle, EmptyState, Spinner } from '@shell/ui';
import { cardTypeText, fraudText, liraText, parseCardResult } from '../api/online-details';
import { onlinePaymentQuery, type PaymentRow } from '../api/payment-calls';

/**
 * "Ödeme Detayları" of a payment taken online by card. The row handed over by the list is used; opened
 * directly, the payment is looked up by the provider's payment id, however old it is.
 */
export default function OnlineDetailsPage() {
  const { id = '' } = useParams();
  const navigate = useNavigate();
  const location = useLocation();
  const { companyId } = useCompanyScope();
  const handed = (location.state as { payment?: PaymentRow } | null)?.payment;
  const given = handed && String(handed.marketplace?.payment_id ?? '') === id ? handed : undefined;
  const lookup = useQuery({
    ...onlinePaymentQuery(companyId, id),
    enabled: given === undefined && id !== '',
  });
  const payment = given ?? lookup.data ?? undefined;
  const result = parseCardResult(payment?.marketplace?.payment_details);
  const item = result?.itemTransactions?.[0] ?? {};
  const back = (
    <Button variant="outline" onClick={() => void navigate('/finance/operations/lists')}>
      Ödemeler
    </Button>
  );
  const lines: [string, ReactNode][] = result
    ? [
        [
          'Ödeme Durumu :',
          <Badge key="status" tone={result.status === 'success' ? 'success' : 'danger'}>
            {result.status === 'success' ? 'Başarılı' : 'Başarısız'}
          </Badge>,
        ],
        ["Kart'ın Numarası :", `${result.binNumber ?? ''} **** ** ${result.lastFourDigits ?? ''}`],
        ['Kart Ailesi :', result.cardFamily ?? ''],
        ['Kart Tipi :', cardTypeText(result.cardType)],
        ['Ücret Tipi :', result.currency ?? ''],
        ['Fraud Denetimi :', fraudText(result.fraudStatus)],
        ['İşlem Numarası :', result.paymentId ?? ''],
        ['Ödenen Ücret :', liraText(item.price)],
        ['Banka Komisyon Ücreti :', liraText(item.iyziCommissionRateAmount)],
        ['Üye İşyeri Komisyon Oranı :', `${item.merchantCommissionRate ?? ''} %`],
        ['Üye İşyeri Ücreti :', liraText(item.merchantCommissionRateAmount)],
        ['Kuruma Aktarılacak Tutar:', liraText(item.subMerchantPayoutAmount)],
        ['Blokaj Açılma Tarihi:', item.blockageResolvedDate ?? ''],
      ]
    : [];
  return (
    <div className="space-y-4">
      <PageHeader title="Ödeme Detayları" back="/finance/operations/lists" />
      {given === undefined && lookup.isLoading ? (
        <Spinner label="Yükleniyor" />
      ) : given === undefined && lookup.isError ? (
        <LoadError onRetry={() => void lookup.refetch()} />
      ) : result === null ? (
        <EmptyState title="Ödeme bulunamadı" action={back} />
      ) : (
        <Card>
          <CardHeader>
            <CardTitle>Ödeme Bilgileri</CardTitle>
          </CardHeader>
          <CardContent>
            <dl className="grid gap-3 text-sm md:grid-cols-3">
              {lines.map(([label, value]) => (
                <div key={label} className="flex gap-2">
                  <dt className="font-medium">{label}</dt>
                  <dd>{value}</dd>
                </div>
              ))}
            </dl>
          </CardContent>
        </Card>
      )}
    </div>
  );
}
