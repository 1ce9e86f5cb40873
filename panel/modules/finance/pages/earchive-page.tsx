import { useQueryClient } from '@tanstack/react-query';
import { useEffect, useState } from 'react';
import { Link } from 'react-router';
import { toast } from '@shell/api';
import { PageHeader } from '@shell/frame';
import { usePermission } from '@shell/permissions';
import { useCompanyScope } from '@shell/session';
import { Alert, Button, Tabs, TabsContent, TabsList, TabsTrigger } from '@shell/ui';
import {
  buyerCandidatesQuery,
  codeListsQuery,
  fetchCredentials,
  keptCredentials,
  portalCredentials,
  portalLogout,
  requestSigningCode,
  type InvoiceRow,
  type PortalCredentials,
} from '../api/earchive-calls';
import { DeleteInvoiceDialog, type RemovalRequest } from '../components/delete-invoice-dialog';
import { DraftInvoiceSheet, type DraftTarget } from '../components/draft-invoice-sheet';
import { InvoiceList } from '../components/invoice-list';
import { ProfileSheet } from '../components/profile-sheet';
import { SignInvoiceDialog, type SigningRequest } from '../components/sign-invoice-dialog';

/** "E-Arşiv": invoices issued by and to the institution through the tax portal. */
export default function EArchivePage() {
  const { companyId } = useCompanyScope();
  const queryClient = useQueryClient();
  const [credentials, setCredentials] = useState<PortalCredentials | null>(() => keptCredentials());
  const [ready, setReady] = useState(() => keptCredentials() !== null);
  const [profileOpen, setProfileOpen] = useState(false);
  const [draft, setDraft] = useState<DraftTarget | null>(null);
  const [signing, setSigning] = useState<(SigningRequest & { clear?: () => void }) | null>(null);
  const [removal, setRemoval] = useState<RemovalRequest | null>(null);
  const [smsBusy, setSmsBusy] = useState(false);
  const mayEdit = usePermission('ROLE_FINANCE_PAYMENT_GIB_EDIT');
  const mayCreate = usePermission('ROLE_FINANCE_PAYMENT_GIB_CREATE');

  useEffect(() => {
    let live = true;
    void queryClient.prefetchQuery(codeListsQuery(companyId));
    void queryClient.prefetchQuery(buyerCandidatesQuery(companyId));
    void fetchCredentials(companyId).then((found) => {
      if (!live) return;
      setCredentials(found);
      setReady(true);
    });
    return () => {
      live = false;
    };
  }, [companyId, queryClient]);

  const sign = async (rows: InvoiceRow[], multiple: boolean, clear?: () => void) => {
    const found = await portalCredentials(companyId);
    if (!found) return;
    setSmsBusy(true);
    try {
      const operationId = await requestSigningCode(companyId, found);
      toast.success('İmzalama için sms gönderildi.');
      setSigning({ rows, multiple, operationId, credentials: found, clear });
    } catch {
      // The shared handling has shown the failure; no dialog opens.
    } finally {
      setSmsBusy(false);
    }
  };

  const remove = async (row: InvoiceRow) => {
    const found = await portalCredentials(companyId);
    if (found) setRemoval({ row, credentials: found });
  };

  const logout = async () => {
    setCredentials(null);
    await portalLogout(companyId, queryClient);
  };

  const actions = (
    <>
      {credentials && mayEdit ? (
        <Button variant="outline" onClick={() => setProfileOpen(true)}>
          Kurum Bilgileri
        </Button>
      ) : null}
      {credentials && mayCreate ? <Button onClick={() => setDraft({})}>Fatura Oluştur</Button> : null}
      {ready ? (
        <Button variant="outline" onClick={() => void logout()}>
          Güvenli Çıkış
        </Button>
      ) : null}
    </>
  );

  return (
    <div className="space-y-4">
      <PageHeader title="E-Arşiv" actions={actions} />
      {!credentials ? (
        ready ? (
          <div className="space-y-3">
            <Alert tone="warning" title="G.İ.B. E-Arşiv">
              Bu modül vergiye tabi olan belge oluşturur, yapılan işlemlerde Kelvora (Eğitim Kurumu
              Sistemleri) bir sorumluluk kabul etmemektedir.
            </Alert>
            <Alert tone="info" title="G.İ.B. E-Arşiv">
              Eğer doğrulanmış bir GİB erişim bilgilerine sahipseniz sayfayı yenileyin.
              <br />
              Eğer doğrulanmış bir GİB erişim bilginiz yok ise bu modülün aktifleşmesi için{' '}
              <Link to="/account/settings#gib" className="underline">
                hesap ayarları
              </Link>{' '}
              sayfasındaki GİB bilgileri kısmında kurumunuza ait güncel ve doğru erişim bilgilerini girmeniz
              gerekmektedir.
            </Alert>
          </div>
        ) : null
      ) : (
        <Tabs defaultValue="issued">
          <TabsList aria-label="E-Arşiv faturaları">
            <TabsTrigger value="issued">Oluşturulan Faturalar</TabsTrigger>
            <TabsTrigger value="received">Kurum Adına Düzenlenen Faturalar</TabsTrigger>
          </TabsList>
          <TabsContent value="issued">
            <InvoiceList
              kind="issued"
              credentials={credentials}
              smsBusy={smsBusy}
              onSign={sign}
              onRemove={remove}
            />
          </TabsContent>
          <TabsContent value="received">
            <InvoiceList
              kind="received"
              credentials={credentials}
              smsBusy={smsBusy}
              onSign={sign}
              onRemove={remove}
            />
          </TabsContent>
        </Tabs>
      )}
      <ProfileSheet credentials={credentials} open={profileOpen} onOpenChange={setProfileOpen} />
      <DraftInvoiceSheet target={draft} credentials={credentials} onClose={() => setDraft(null)} />
      <SignInvoiceDialog
        request={signing}
        onClose={() => {
          if (signing?.multiple) signing.clear?.();
          setSigning(null);
        }}
      />
      <DeleteInvoiceDialog request={removal} onClose={() => setRemoval(null)} />
    </div>
  );
}
