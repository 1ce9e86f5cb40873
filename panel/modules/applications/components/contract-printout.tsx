import { forwardRef } from 'react';
import { formatDateAs, formatMoney } from '@shell/format';
import { PrintArea, PrintHeader, useInstitutionPrintInfo } from '@shell/platform/print-area';
import { safeStoredHtml } from '../api/stored-html';
import type { Registration } from '../api/registration-types';

const day = (value: unknown) => (typeof value === 'string' && value ? formatDateAs(value, 'date') : '');

function Row({ label, value }: { label: string; value: unknown }) {
  return (
    <p>
      <span className="font-medium">{label}</span>{' '}
      {value === null || value === undefined ? '' : String(value)}
    </p>
  );
}

/** The registration contract: parties, terms, the institution's contract text and the signature blocks. */
export const ContractPrintout = forwardRef<HTMLDivElement, { record: Registration; agreement: string }>(
  function ContractPrintout({ record, agreement }, ref) {
    const { stamp } = useInstitutionPrintInfo();
    const method =
      record.payment_method && typeof record.payment_method === 'object' ? record.payment_method.name : '';
    const count = record.registration_installment?.number_of_installments;
    return (
      <PrintArea ref={ref} className="p-6 text-xs">
        <PrintHeader />
        <section className="grid grid-cols-2 gap-6 break-inside-avoid">
          <div>
            <h2 className="font-semibold">Öğrenci Bilgileri</h2>
            <Row label="T.C. Kimlik Numarası:" value={record.identity} />
            <Row label="Adı Soyad:" value={record.name_lastname} />
            <Row label="Mail Adresi:" value={record.email} />
            <Row label="Telefon Numarası:" value={record.phone} />
            <Row label="Başvuru Tarihi:" value={day(record.created_at)} />
            <Row label="Sınıfı:" value={record.classes?.name} />
          </div>
          <div>
            <h2 className="font-semibold">Veli Bilgileri</h2>
            <Row label="T.C. Kimlik Numarası:" value={record.parent_identity} />
            <Row label="Adı Soyad:" value={record.parent_name_lastname} />
            <Row label="Mail Adresi:" value={record.parent_email} />
            <Row label="Telefon Numarası:" value={record.parent_phone} />
          </div>
        </section>
        <section className="mt-4 break-inside-avoid">
          <h2 className="font-semibold">Kayıt Bilgileri</h2>
          <Row
            label="Kayıt Ücreti:"
            value={record.registration_fee ? formatMoney(record.registration_fee) : '₺'}
          />
          {method ? <Row label="Ödeme Yöntemi:" value={method} /> : null}
          {record.monthly_date ? (
            <Row label="Aylık Ödeme Dönemi:" value={`Her ayın ${String(record.monthly_date)}. günü`} />
          ) : null}
          {count ? <Row label="Taksit Sayısı:" value={count} /> : null}
        </section>
        <section className="mt-4 flex justify-between break-inside-avoid">
          <Row label="Veli Adı ve Soyadı:" value={record.parent_name_lastname} />
          <div>
            <p className="font-medium">Firma Kaşe ve İmza:</p>
            {stamp ? <img src={stamp} alt="Kaşe" className="h-[100px] w-auto" /> : null}
          </div>
        </section>
        <section
          className="mt-4 text-[10px] break-inside-avoid"
          dangerouslySetInnerHTML={{ __html: safeStoredHtml(agreement) }}
        />
        <section className="mt-4 grid grid-cols-2 gap-6 break-inside-avoid">
          <div>
            <h2 className="font-semibold">KAYIT OLACAK ÖĞRENCİNİN;</h2>
            <Row label="Adı Soyadı:" value={record.name_lastname} />
            <Row label="Telefon Numarası:" value={record.phone} />
            <Row label="Doğum Tarihi:" value={day(record.date_of_birth)} />
          </div>
          <div>
            <h2 className="font-semibold">Velinin;</h2>
            <Row label="Adı Soyadı:" value={record.parent_name_lastname} />
            <Row label="Adresi:" value={record.address} />
            <Row label="Telefon Numarası:" value={record.parent_phone} />
          </div>
        </section>
        <section className="mt-6 grid grid-cols-2 gap-6 text-center break-inside-avoid">
          <div>
            <p className="font-semibold">KURS MERKEZİ (YETKİLİ KİŞİ)</p>
            <p>KAŞE</p>
            {stamp ? <img src={stamp} alt="Kaşe" className="mx-auto h-[100px] w-auto" /> : null}
            <p>İMZA</p>
          </div>
          <div>
            <p className="font-semibold">VELİ</p>
            <p>Adı Soyadı : {record.parent_name_lastname}</p>
            <p>İMZA</p>
          </div>
        </section>
      </PrintArea>
    );
  },
);
