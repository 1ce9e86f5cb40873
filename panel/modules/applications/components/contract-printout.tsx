import { forwardRef } from 'react';
import { formatDateAs, formatMoney } from '@shell/format';
import {
  PrintArea,
  PrintField,
  PrintGrid,
  PrintHeader,
  PrintSection,
  PrintSignatureBox,
  PrintSignatures,
  PrintStamp,
  useInstitutionPrintInfo,
} from '@shell/platform/print-area';
import { safeStoredHtml } from '../api/stored-html';
import type { Registration } from '../api/registration-types';

const day = (value: unknown) => (typeof value === 'string' && value ? formatDateAs(value, 'date') : '');
const text = (value: unknown) => (value === null || value === undefined ? '' : String(value));

function Field({ label, value }: { label: string; value: unknown }) {
  return <PrintField label={label} value={text(value)} />;
}

/** The registration contract: parties, terms, the institution's contract text and the signature blocks. */
export const ContractPrintout = forwardRef<HTMLDivElement, { record: Registration; agreement: string }>(
  function ContractPrintout({ record, agreement }, ref) {
    const { stamp } = useInstitutionPrintInfo();
    const method =
      record.payment_method && typeof record.payment_method === 'object' ? record.payment_method.name : '';
    const count = record.registration_installment?.number_of_installments;
    const parent = text(record.parent_name_lastname);
    return (
      <PrintArea ref={ref} className="text-xs">
        <PrintHeader />
        <PrintGrid columns={2}>
          <PrintSection title="Öğrenci Bilgileri">
            <Field label="T.C. Kimlik Numarası:" value={record.identity} />
            <Field label="Adı Soyad:" value={record.name_lastname} />
            <Field label="Mail Adresi:" value={record.email} />
            <Field label="Telefon Numarası:" value={record.phone} />
            <Field label="Başvuru Tarihi:" value={day(record.created_at)} />
            <Field label="Sınıfı:" value={record.classes?.name} />
          </PrintSection>
          <PrintSection title="Veli Bilgileri">
            <Field label="T.C. Kimlik Numarası:" value={record.parent_identity} />
            <Field label="Adı Soyad:" value={record.parent_name_lastname} />
            <Field label="Mail Adresi:" value={record.parent_email} />
            <Field label="Telefon Numarası:" value={record.parent_phone} />
          </PrintSection>
        </PrintGrid>
        <PrintSection title="Kayıt Bilgileri">
          <PrintGrid columns={2}>
            <Field
              label="Kayıt Ücreti:"
              value={record.registration_fee ? formatMoney(record.registration_fee) : '₺'}
            />
            {method ? <Field label="Ödeme Yöntemi:" value={method} /> : null}
            {record.monthly_date ? (
              <Field label="Aylık Ödeme Dönemi:" value={`Her ayın ${String(record.monthly_date)}. günü`} />
            ) : null}
            {count ? <Field label="Taksit Sayısı:" value={count} /> : null}
          </PrintGrid>
        </PrintSection>
        <PrintSignatures entries={[{ label: 'Veli Adı ve Soyadı:', name: parent }]} />
        {/* The contract text flows over pages, breaking between its paragraphs only. */}
        <section
          className="mb-4 text-[10px] leading-snug [&_li]:[break-inside:avoid] [&_p]:mb-1 [&_p]:[break-inside:avoid]"
          dangerouslySetInnerHTML={{ __html: safeStoredHtml(agreement) }}
        />
        <PrintGrid columns={2}>
          <PrintSection title="KAYIT OLACAK ÖĞRENCİNİN;">
            <Field label="Adı Soyadı:" value={record.name_lastname} />
            <Field label="Telefon Numarası:" value={record.phone} />
            <Field label="Doğum Tarihi:" value={day(record.date_of_birth)} />
          </PrintSection>
          <PrintSection title="Velinin;">
            <Field label="Adı Soyadı:" value={record.parent_name_lastname} />
            <Field label="Adresi:" value={record.address} />
            <Field label="Telefon Numarası:" value={record.parent_phone} />
          </PrintSection>
        </PrintGrid>
        <div className="mt-2 grid grid-cols-2 gap-8 [break-inside:avoid]">
          <PrintSignatureBox
            align="center"
            title="KURS MERKEZİ (YETKİLİ KİŞİ)"
            marks={[{ label: 'KAŞE', content: stamp ? <PrintStamp /> : undefined }, { label: 'İMZA' }]}
          />
          <PrintSignatureBox
            align="center"
            title="VELİ"
            lines={[`Adı Soyadı : ${parent}`]}
            marks={[{ label: 'İMZA' }]}
          />
        </div>
      </PrintArea>
    );
  },
);
