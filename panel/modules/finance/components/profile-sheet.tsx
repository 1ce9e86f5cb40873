import { useQuery } from '@tanstack/react-query';
import { z } from 'zod';
import { FormDialog } from '@shell/dialogs';
import { useCompanyScope } from '@shell/session';
import { LoadError } from '@shell/table';
import { Field, Input, Spinner } from '@shell/ui';
import { profileQuery, useArchiveMutation, type PortalCredentials } from '../api/earchive-calls';

const FIELDS = [
  ['title', 'Başlık'],
  ['firstName', 'Adı'],
  ['lastName', 'Soyadı'],
  ['taxOrIdentityNumber', 'Vergi No/T.C'],
  ['email', 'Email'],
  ['faxNumber', 'Faks No.'],
  ['phoneNumber', 'Telefon No.'],
  ['website', 'Web Site'],
  ['recordNumber', 'Kayıtlı Numarası'],
  ['mersisNumber', 'Mersis No.'],
  ['taxOffice', 'Vergi Dairesi'],
  ['country', 'Ülke'],
  ['city', 'Şehir'],
  ['district', 'Semt'],
  ['town', 'Mahalle'],
  ['street', 'Cadde'],
  ['doorNumber', 'Kapı No.'],
  ['buildingName', 'Bina'],
  ['buildingNumber', 'Bina No.'],
  ['businessCenter', 'İş Merkezi'],
  ['postNumber', 'Posta No.'],
] as const;
type Key = (typeof FIELDS)[number][0];

const schema = z.object(
  Object.fromEntries(FIELDS.map(([key]) => [key, z.string()])) as Record<Key, z.ZodString>,
);
type Values = z.infer<typeof schema>;
const empty = Object.fromEntries(FIELDS.map(([key]) => [key, ''])) as Values;

/** "E-Arşiv Kurum Bilgileri": the portal profile, loaded afresh each opening; the save sends it back edited. */
export function ProfileSheet({
  credentials,
  open,
  onOpenChange,
}: {
  credentials: PortalCredentials | null;
  open: boolean;
  onOpenChange: (open: boolean) => void;
}) {
  const { companyId } = useCompanyScope();
  const loaded = useQuery(profileQuery(companyId, credentials, open));
  const save = useArchiveMutation<Record<string, unknown>>('/payments/gib/company/info/update');
  const values = loaded.data
    ? (Object.fromEntries(FIELDS.map(([key]) => [key, String(loaded.data[key] ?? '')])) as Values)
    : null;
  return (
    <FormDialog<Values>
      open={open}
      onOpenChange={onOpenChange}
      title="E-Arşiv Kurum Bilgileri"
      size="sheet"
      schema={schema}
      defaultValues={empty}
      values={values}
      submitLabel="Güncelle"
      // Without the stored profile an update would send the edited fields alone.
      submitDisabled={!loaded.data}
      successMessage="E-Arşiv kurum bilgileri başarıyla güncellendi."
      onSubmit={async (edited, { changed }) => {
        const body: Record<string, unknown> = { ...loaded.data };
        for (const key of changed) body[key] = edited[key];
        await save.mutateAsync({ ...body, ...credentials });
      }}
    >
      {(form) =>
        loaded.isLoading ? (
          <Spinner label="Kurum bilgileri yükleniyor" />
        ) : loaded.isError ? (
          <LoadError onRetry={() => void loaded.refetch()} />
        ) : (
          <div className="grid grid-cols-1 gap-3 sm:grid-cols-2">
            {FIELDS.map(([key, label]) => (
              <Field key={key} label={label} className={key === 'title' ? 'sm:col-span-2' : undefined}>
                <Input {...form.register(key)} />
              </Field>
            ))}
          </div>
        )
      }
    </FormDialog>
  );
}
