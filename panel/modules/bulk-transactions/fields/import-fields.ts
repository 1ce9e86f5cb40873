import type { ImportField, SelectOption } from '@shell/spreadsheet-import';
import type { LookupRecord, Lookups } from '../api/lookups-query';

const required = (errorMessage: string) => ({
  rule: 'required' as const,
  errorMessage,
  level: 'error' as const,
});

function options(records: readonly LookupRecord[], label: string, value: string): SelectOption[] {
  return records
    .filter((record) => record[label] !== undefined && record[label] !== null)
    .map((record) => ({ label: String(record[label]), value: String(record[value]) }));
}

const input = { type: 'input' as const };
const select = (list: SelectOption[]) => ({ type: 'select' as const, options: list });

/** What a student import expects, with the institution's classes, periods and plans as choices. */
export function registrationFields(lookups: Lookups): ImportField[] {
  return [
    {
      label: 'TC Kimlik No',
      key: 'identity',
      fieldType: input,
      example: '33333333333',
      validations: [
        required('T.C kimlik numarası zorunlu'),
        { rule: 'unique', errorMessage: 'T.C kimlik numaraları benzersiz olmalı', level: 'error' },
      ],
    },
    {
      label: 'Adı Soyadı',
      key: 'name_lastname',
      fieldType: input,
      example: 'Ali Veli',
      validations: [required('Adı soyadı bilgisi zorunlu')],
    },
    {
      label: 'Doğum Tarihi',
      key: 'date_of_birth',
      fieldType: input,
      example: '2005-10-10 veya 10.10.2005',
      validations: [required('Doğum tarihi zorunlu')],
    },
    {
      label: 'Email Adresi',
      key: 'email',
      fieldType: input,
      example: 'ornek@kelvora.com.tr',
      validations: [required('Email adresi zorunlu')],
    },
    {
      label: 'Telefon Numarası',
      key: 'phone',
      fieldType: input,
      example: '5465555555',
      validations: [required('Telefon zorunlu')],
    },
    {
      label: 'Sınıfı',
      key: 'class',
      fieldType: select(options(lookups.classes, 'name', 'id')),
      example: '8',
      validations: [required('Sınıfı zorunlu')],
    },
    {
      label: 'Şube',
      key: 'class_branch',
      fieldType: select(options(lookups.branches, 'name', 'id')),
      example: '8',
      validations: [required('Şube zorunlu')],
    },
    {
      label: 'Veli TC Kimlik No',
      key: 'parent_identity',
      fieldType: input,
      example: '33333333333',
      validations: [required('Veli T.C kimlik numarası zorunlu')],
    },
    {
      label: 'Veli Adı Soyadı',
      key: 'parent_name_lastname',
      fieldType: input,
      example: 'Ali Veli',
      validations: [required('Veli adı soyadı bilgisi zorunlu')],
    },
    {
      label: 'Adres',
      key: 'address',
      fieldType: input,
      example: 'XXX Mah.',
      validations: [required('Adres bilgisi zorunlu')],
    },
    {
      label: 'Veli Telefon Numarası',
      key: 'parent_phone',
      fieldType: input,
      example: '5465555555',
      validations: [required('Veli Telefon Numarası zorunlu')],
    },
    {
      label: 'Veli Email',
      key: 'parent_email',
      fieldType: input,
      example: 'veli@kelvora.com.tr',
      validations: [required('Veli email adresi zorunlu')],
    },
    {
      label: 'Dönem',
      key: 'active_period',
      fieldType: select(options(lookups.periods, 'name', 'id')),
      example: '2023-2024 Dönemi',
      validations: [required('Dönem zorunlu')],
    },
    {
      label: 'Kayıt Ücreti',
      key: 'registration_fee',
      fieldType: input,
      example: '25000',
      validations: [required('Kayıt ücreti zorunlu')],
    },
    {
      label: 'Ödeme Yöntemi',
      key: 'payment_method',
      fieldType: select(options(lookups.paymentMethods, 'name', 'id')),
      example: 'Havale',
      validations: [required('Ödeme yöntemi zorunlu')],
    },
    {
      label: 'Taksit Sayısı',
      key: 'payment_installment',
      fieldType: select(options(lookups.installments, 'number_of_installments', 'id')),
      example: '3',
      validations: [required('Taksit sayısı zorunlu')],
    },
    {
      label: 'Bildirim İzinleri',
      key: 'notification_permission',
      fieldType: { type: 'checkbox' },
      example: true,
    },
    { label: 'Not', key: 'notes', fieldType: input, example: '....' },
  ];
}

/** What a payment import expects; students are the first 1500 definite registrations. */
export function paymentFields(lookups: Lookups): ImportField[] {
  return [
    {
      label: 'Adı Soyadı',
      key: 'registration_id',
      fieldType: select(options(lookups.students.slice(0, 1500), 'name_lastname', 'id')),
      example: 'Örnek Adı Soyadı',
      validations: [required('Adı Soyadı bilgisi zorunlu')],
    },
    {
      label: 'Ödeme Yöntemi',
      key: 'payment_method_id',
      fieldType: select(options(lookups.paymentMethods, 'name', 'id')),
      example: 'Havale',
      validations: [required('Ödeme yöntemi zorunlu')],
    },
    {
      label: 'Banka',
      key: 'bank_id',
      fieldType: select(options(lookups.banks, 'account_name', 'unique_id')),
      example: 'Banka Seçimi',
    },
    {
      label: 'Kasa',
      key: 'cash_id',
      fieldType: select(options(lookups.cashes, 'name', 'unique_id')),
      example: 'Kasa Seçimi',
    },
    {
      label: 'İşlem Tarihi',
      key: 'transaction_date',
      fieldType: input,
      example: '2005-10-10 veya 10.10.2005',
      validations: [required('İşlem tarihi zorunlu')],
    },
    {
      label: 'Ödeme Tutarı',
      key: 'price',
      fieldType: input,
      example: '25000',
      validations: [required('Ödeme tutarı zorunlu')],
    },
    { label: 'Ödeme Notu', key: 'payment_note', fieldType: input, example: 'Ödeme notunu girin' },
  ];
}
