import { registrationFields } from '../fields/import-fields';
import { BulkPage } from './bulk-page';

export default function BulkRegistrationPage() {
  return (
    <BulkPage
      kind="registration"
      title="Toplu Öğrenci İşlemleri"
      uploadTitle="Öğrenci Verilerini Yükle"
      fields={registrationFields}
    />
  );
}
