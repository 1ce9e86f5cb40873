/** The card provider's result object kept with an online payment, as far as the details page reads it. */
export interface CardResult {
  status?: string;
  binNumber?: string;
  lastFourDigits?: string;
  cardFamily?: string;
  cardType?: string;
  currency?: string;
  fraudStatus?: number;
  paymentId?: string;
  itemTransactions?: {
    price?: number;
    iyziCommissionRateAmount?: number;
    merchantCommissionRate?: number;
    merchantCommissionRateAmount?: number;
    subMerchantPayoutAmount?: number;
    blockageResolvedDate?: string;
  }[];
}

/** The result stored as JSON text; nothing when it is absent or not a JSON object. */
export function parseCardResult(text: unknown): CardResult | null {
  if (typeof text !== 'string') return null;
  try {
    const value: unknown = JSON.parse(text);
    return value !== null && typeof value === 'object' && !Array.isArray(value)
      ? (value as CardResult)
      : null;
  } catch {
    return null;
  }
}

export function fraudText(status: unknown): string {
  if (status === 1) return 'Düşük Fraud İhtimalli İşlem';
  if (status === 0) return 'Orta Fraud İhtimalli İşlem (Bilgilendirme bekleniyor)';
  if (status === -1) return 'Riskli Fraud İhtimalli İşlem';
  return '';
}

/** "Kredi Kartı" for credit cards, "Banka Kartı" for every other card. */
export const cardTypeText = (type: unknown) => (type === 'CREDIT_CARD' ? 'Kredi Kartı' : 'Banka Kartı');

/** Amounts on this page are written with "TL", Turkish grouping and two decimals. */
export function liraText(value: unknown): string {
  const number = typeof value === 'number' ? value : Number(value);
  if (!Number.isFinite(number)) return '';
  return `${number.toLocaleString('tr-TR', { minimumFractionDigits: 2, maximumFractionDigits: 2 })} TL`;
}
