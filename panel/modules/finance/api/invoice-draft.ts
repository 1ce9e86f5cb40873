/** The draft invoice form's pure parts: the figures, the buyer taken from a record, the call's body. */

export type VatRate = 0 | 1 | 10 | 20;
export const VAT_RATES: readonly VatRate[] = [0, 1, 10, 20];

export interface DraftLine {
  name: string;
  /** Whole number; empty or 0 counts as 1 in the figures and is sent as entered. */
  quantity: number | null;
  unitType: string;
  /** Lira before tax. */
  unitPrice: number | null;
  vatRate: number;
}

export const newLine = (): DraftLine => ({
  name: '',
  quantity: 0,
  unitType: '',
  unitPrice: null,
  vatRate: 20,
});

/** Lira to whole kuruş, half up, from the number's shortest decimal text (1.005 gives 101, not 100). */
export function toKurus(value: number): number {
  const text = String(Math.abs(value));
  if (/e/i.test(text)) return Math.sign(value) * Math.round(Math.abs(value) * 100);
  const [whole = '0', fraction = ''] = text.split('.');
  const kurus =
    Number(whole) * 100 + Number((fraction + '00').slice(0, 2)) + (Number(fraction[2] ?? '0') >= 5 ? 1 : 0);
  return value < 0 ? -kurus : kurus;
}

const halfUp = (numerator: number, denominator: number) =>
  Math.floor((2 * numerator + denominator) / (2 * denominator));

export interface LineFigures {
  unitPrice: number; // kuruş
  quantity: number;
  total: number; // kuruş
  tax: number; // kuruş
}

/** One line as it is submitted: unit price rounded to kuruş, total = price × quantity, tax rounded on its own. */
export function lineFigures(line: DraftLine): LineFigures {
  const unitPrice = toKurus(line.unitPrice ?? 0);
  const quantity = line.quantity && line.quantity > 0 ? Math.trunc(line.quantity) : 1;
  const total = unitPrice * quantity;
  return { unitPrice, quantity, total, tax: halfUp(total * line.vatRate, 100) };
}

export interface DraftTotals {
  net: number;
  tax: number;
  gross: number;
}

/** The running totals: exactly the figures that will be submitted (and that the services recompute). */
export function draftTotals(lines: readonly DraftLine[]): DraftTotals {
  let net = 0;
  let tax = 0;
  for (const line of lines) {
    const figures = lineFigures(line);
    net += figures.total;
    tax += figures.tax;
  }
  return { net, tax, gross: net + tax };
}

export const lira = (kurus: number) => kurus / 100;

/** "KDV Hesaplama": the price before tax and the tax of a price that includes it, each rounded to two places. */
export function splitGross(gross: number, rate: number): { net: number; tax: number } {
  const net = gross / (1 + rate / 100);
  return { net: toKurus(net) / 100, tax: toKurus(gross - net) / 100 };
}

/** First name: every word but the last; last name: the last word. */
export function splitFullName(full: string): { first: string; last: string } {
  const words = full.trim().split(/\s+/).filter(Boolean);
  if (words.length <= 1) return { first: words[0] ?? '', last: '' };
  return { first: words.slice(0, -1).join(' '), last: words[words.length - 1]! };
}

export interface BuyerCandidate {
  id: number;
  is_company?: boolean;
  company_name?: string;
  tax_office?: string;
  tax_number?: string;
  name_lastname?: string;
  identity?: string;
  is_current_account?: boolean;
  address?: string;
  email?: string;
  parent_email?: string;
  phone?: string | number;
  parent_phone?: string | number;
}

export function candidateLabel(candidate: BuyerCandidate): string {
  const name = candidate.is_company ? (candidate.company_name ?? '') : (candidate.name_lastname ?? '');
  return candidate.is_current_account ? `Cari Hesap - ${name}` : name;
}

export interface BuyerFields {
  buyerTitle: string;
  buyerFirstName: string;
  buyerLastName: string;
  taxOffice: string;
  taxOrIdentityNumber: string;
  fullAddress: string;
  email: string;
  phoneNumber: string;
}

const text = (value: unknown) => (value === null || value === undefined ? '' : String(value));
const digits = (value: unknown) => text(value).replace(/\D/g, '');

/** The buyer fields a chosen record fills. */
export function buyerFields(candidate: BuyerCandidate | null | undefined): BuyerFields {
  if (!candidate)
    return {
      buyerTitle: '',
      buyerFirstName: '',
      buyerLastName: '',
      taxOffice: '',
      taxOrIdentityNumber: '',
      fullAddress: '',
      email: '',
      phoneNumber: '',
    };
  const shared = {
    fullAddress: text(candidate.address),
    email: text(candidate.parent_email) || text(candidate.email),
    phoneNumber: digits(candidate.parent_phone) || digits(candidate.phone),
  };
  if (candidate.is_company)
    return {
      buyerTitle: text(candidate.company_name),
      buyerFirstName: '',
      buyerLastName: '',
      taxOffice: text(candidate.tax_office),
      taxOrIdentityNumber: text(candidate.tax_number),
      ...shared,
    };
  const { first, last } = splitFullName(text(candidate.name_lastname));
  return {
    buyerTitle: '',
    buyerFirstName: first,
    buyerLastName: last,
    taxOffice: '',
    taxOrIdentityNumber: text(candidate.identity),
    ...shared,
  };
}

export interface DraftForm extends BuyerFields {
  isCompany: boolean;
  date: string;
  time: string;
  city: string;
  district: string;
  country: string;
  currency: string;
  invoiceType: string;
  note: string;
  products: DraftLine[];
}

/** The body of the draft call, with the figures as submitted. */
export function draftBody(form: DraftForm, extra: { paymentRowId?: number | null } = {}) {
  const totals = draftTotals(form.products);
  const buyer: Record<string, string> = {};
  const keys = form.isCompany
    ? (['buyerTitle', 'taxOffice', 'taxOrIdentityNumber', 'fullAddress', 'email'] as const)
    : (['buyerFirstName', 'buyerLastName', 'taxOrIdentityNumber', 'fullAddress', 'email'] as const);
  for (const key of keys) if (form[key].trim()) buyer[key] = form[key].trim();
  return {
    date: form.date,
    time: form.time.length === 5 ? `${form.time}:00` : form.time,
    ...buyer,
    city: form.city,
    district: form.district,
    phoneNumber: Number(digits(form.phoneNumber) || 0),
    note: form.note,
    base: 20,
    paymentPrice: lira(totals.gross),
    invoiceType: form.invoiceType,
    country: form.country,
    currency: form.currency,
    productsTotalPrice: lira(totals.net),
    includedTaxesTotalPrice: lira(totals.gross),
    calculatedVAT: lira(totals.tax),
    products: form.products.map((line) => {
      const figures = lineFigures(line);
      return {
        name: line.name,
        quantity: line.quantity ?? 0,
        unitPrice: lira(figures.unitPrice),
        unitType: line.unitType,
        vatRate: line.vatRate,
        totalAmount: lira(figures.total),
        vatAmount: lira(figures.tax),
        price: lira(figures.total),
      };
    }),
    ...(extra.paymentRowId ? { payment_row_id: extra.paymentRowId } : {}),
  };
}

/** The issued list's search: a row stays when its buyer contains the trimmed text, both lower-cased in Turkish. */
export function matchesBuyer(row: { titleOrFullName?: string }, search: string): boolean {
  const wanted = search.trim().toLocaleLowerCase('tr-TR');
  if (!wanted) return true;
  return (row.titleOrFullName ?? '').toLocaleLowerCase('tr-TR').includes(wanted);
}
