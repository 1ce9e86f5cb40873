import { useEffect, useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { EditorContent, useEditor } from '@tiptap/react';
import StarterKit from '@tiptap/starter-kit';
import { z } from 'zod';
import { toast } from '@shell/api';
import { FormDialog } from '@shell/dialogs';
import { PageHeader } from '@shell/frame';
import { usePermission } from '@shell/permissions';
import { useCompanyScope } from '@shell/session';
import { Alert, Button, Card, CardContent, Field } from '@shell/ui';
import { agreementOptions, stampOptions, useSaveAgreement, useStampChange } from '../api/agreement-query';
import { unescapeTags } from '../api/stored-html';
import { EditorToolbar } from '@shell/rich-text';
import { setSessionStamp } from '../components/stamp-session';

const stampSchema = z
  .object({ stamp: z.instanceof(File, { message: 'Lütfen yüklenecek kaşeyi belirtin.' }).nullable() })
  .refine((values) => values.stamp !== null, {
    message: 'Lütfen yüklenecek kaşeyi belirtin.',
    path: ['stamp'],
  });

function AgreementEditor({ initial }: { initial: string }) {
  const save = useSaveAgreement();
  const editor = useEditor({ extensions: [StarterKit], content: unescapeTags(initial) });
  return (
    <div className="flex flex-col gap-3">
      <EditorToolbar editor={editor} />
      <div
        className="prose min-h-64 max-w-none rounded-md border border-app-border p-3"
        aria-label="Sözleşme metni"
      >
        <EditorContent editor={editor} />
      </div>
      <div className="flex justify-end">
        <Button
          loading={save.isPending}
          onClick={() =>
            editor &&
            void save
              .mutateAsync(editor.getHTML())
              .then(() => toast.success('Sözleşmeniz başarıyla güncellenmiştir.'))
              .catch(() => undefined)
          }
        >
          Kaydet
        </Button>
      </div>
    </div>
  );
}

/** The institution's contract text and its stamp. */
export default function AgreementPage() {
  const { companyId } = useCompanyScope();
  const canEdit = usePermission('ROLE_APPLICATIONS_AGREEMENT_EDIT');
  const canStamp = usePermission('ROLE_APPLICATIONS_AGREEMENT_CREATE');
  const agreement = useQuery(agreementOptions(companyId));
  const stamp = useQuery(stampOptions(companyId));
  const change = useStampChange();
  const [stampOpen, setStampOpen] = useState(false);
  useEffect(() => {
    if (stamp.isSuccess) setSessionStamp(stamp.data);
  }, [stamp.isSuccess, stamp.data]);

  return (
    <div className="flex flex-col gap-4">
      <PageHeader title="Sözleşme" />
      <Alert tone="info" title="Sözleşme Metni">
        Burada belirtilen sözleşme içeriği, öğrenci ve veli arasında yapılan kurumunuzun anlaşma içeriği
        olmalıdır.
        {canStamp ? (
          <>
            {' '}
            Not: Kaşenizin sözleşmenizde otomatik tanımlanmasını istiyorsanız{' '}
            <button
              type="button"
              className="font-medium text-accent underline"
              onClick={() => setStampOpen(true)}
            >
              kaşe yükleyin.
            </button>
          </>
        ) : null}
      </Alert>
      <Card>
        <CardContent className="pt-4">
          {agreement.isLoading ? (
            <div className="flex flex-col gap-2" aria-busy="true">
              <div className="h-6 w-1/3 animate-pulse rounded bg-zinc-200" />
              <div className="h-40 animate-pulse rounded bg-zinc-200" />
            </div>
          ) : canEdit ? (
            <AgreementEditor initial={agreement.data ?? ''} />
          ) : null}
        </CardContent>
      </Card>
      <FormDialog<{ stamp: File | null }>
        open={stampOpen}
        onOpenChange={setStampOpen}
        title="Kaşe Yükle"
        submitLabel="Yükle"
        schema={stampSchema}
        defaultValues={{ stamp: null }}
        successMessage="Kaşeniz başarıyla yüklendi."
        onSubmit={async (values) => {
          setSessionStamp(await change.mutateAsync(values.stamp));
        }}
      >
        {(form) => (
          <>
            {stamp.data ? (
              <div className="flex flex-col gap-2">
                <p className="text-sm">Varsayılan Kaşe (Belgede Görüntülenecek):</p>
                <img src={stamp.data} alt="Kaşe Resmi" className="h-24 w-auto object-contain" />
                <div>
                  <Button
                    type="button"
                    variant="danger"
                    size="sm"
                    onClick={() =>
                      void change
                        .mutateAsync(null)
                        .then(() => {
                          setSessionStamp(null);
                          toast.success('Kaşeniz başarıyla silindi.');
                          setStampOpen(false);
                        })
                        .catch(() => undefined)
                    }
                  >
                    Kaşeyi Sil
                  </Button>
                </div>
              </div>
            ) : null}
            <Field label="Kaşe" required error={form.formState.errors.stamp?.message}>
              <input
                type="file"
                accept="image/png,image/jpeg"
                onChange={(event) =>
                  form.setValue('stamp', event.target.files?.[0] ?? null, {
                    shouldValidate: true,
                    shouldTouch: true,
                  })
                }
              />
            </Field>
          </>
        )}
      </FormDialog>
    </div>
  );
}
