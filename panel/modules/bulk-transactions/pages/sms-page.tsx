import { useState } from 'react';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useNavigate } from 'react-router';
import { PageHeader } from '@shell/frame';
import { formatDate } from '@shell/format';
import { useCompanyScope } from '@shell/session';
import {
  Alert,
  Badge,
  Button,
  Card,
  CardContent,
  CardHeader,
  CardTitle,
  EmptyState,
  Spinner,
} from '@shell/ui';
import { smsCreditQuery, smsKeys, smsOriginatorsQuery, smsSettingsQuery, hasCredit } from '../api/sms';
import { SmsSendDialog } from '../components/sms-send-dialog';
import { SmsSettingsDialog } from '../components/sms-settings-dialog';

function Line({ label, value }: { label: string; value: React.ReactNode }) {
  return (
    <div className="flex justify-between gap-2 text-sm">
      <span className="text-app-muted">{label}</span>
      <span className="font-medium">{value}</span>
    </div>
  );
}

/** "Toplu SMS İşlemleri": the provider's state, the credit, the sender title and the send panel. */
export default function SmsPage() {
  const { companyId } = useCompanyScope();
  const navigate = useNavigate();
  const queryClient = useQueryClient();
  const [settingsOpen, setSettingsOpen] = useState(false);
  const [sendOpen, setSendOpen] = useState(false);
  const settings = useQuery(smsSettingsQuery(companyId));
  const configured = Boolean(settings.data);
  const credit = useQuery({ ...smsCreditQuery(companyId), enabled: configured });
  const originators = useQuery({ ...smsOriginatorsQuery(companyId), enabled: configured });

  const amount = credit.data ?? 0;
  const usable = hasCredit(credit.data);
  const originator = originators.data?.[0];
  const settingsDialog = (
    <SmsSettingsDialog
      open={settingsOpen}
      onOpenChange={setSettingsOpen}
      companyId={companyId}
      settings={settings.data ?? null}
    />
  );

  if (settings.isLoading) {
    return (
      <>
        <PageHeader />
        <div className="flex justify-center py-16">
          <Spinner label="Yükleniyor" />
        </div>
      </>
    );
  }
  if (settings.isError) {
    return (
      <>
        <PageHeader />
        <EmptyState
          title="Bir şeyler ters gitti."
          action={<Button onClick={() => void settings.refetch()}>Tekrar Dene</Button>}
        />
      </>
    );
  }
  if (!configured) {
    return (
      <>
        <PageHeader />
        <EmptyState
          title="SMS Entegrasyonu Yapılmamış"
          description="Toplu SMS gönderebilmek için önce SMS entegrasyon ayarlarını yapılandırmanız gerekmektedir."
          action={<Button onClick={() => setSettingsOpen(true)}>SMS Ayarlarını Yapılandır</Button>}
        />
        {settingsDialog}
      </>
    );
  }

  const reload = () => {
    void queryClient.invalidateQueries({ queryKey: smsKeys.credit(companyId) });
    void queryClient.invalidateQueries({ queryKey: smsKeys.originators(companyId) });
  };

  return (
    <>
      <PageHeader
        actions={
          <Button variant="outline" onClick={() => setSettingsOpen(true)}>
            SMS Ayarları
          </Button>
        }
      />
      <div className="grid gap-4 md:grid-cols-3">
        <Card>
          <CardHeader className="flex flex-row items-center justify-between">
            <CardTitle>SMS Entegrasyonu</CardTitle>
            <Badge tone="success">Aktif</Badge>
          </CardHeader>
          <CardContent className="flex flex-col gap-1">
            <Line label="Sağlayıcı:" value={settings.data?.sms_entegration_type?.name ?? ''} />
            <Line label="Durum:" value="Entegrasyon tamamlandı" />
          </CardContent>
        </Card>
        <Card>
          <CardHeader>
            <CardTitle>SMS Kredisi</CardTitle>
          </CardHeader>
          <CardContent className="flex flex-col gap-1">
            <p className="text-2xl font-semibold" data-testid="sms-credit">
              {amount}
            </p>
            <Line label="Kalan Mesaj:" value={`${amount} SMS`} />
            <Line label="Son Güncelleme:" value={formatDate(new Date())} />
          </CardContent>
        </Card>
        <Card>
          <CardHeader>
            <CardTitle>Gönderen Başlığı</CardTitle>
          </CardHeader>
          <CardContent className="flex flex-col gap-1">
            <p className="text-2xl font-semibold">{originator ?? 'Tanımlı değil'}</p>
            <Line label="Alıcılara Görünecek:" value={originator ?? 'Varsayılan'} />
            <Line label="Durum:" value={originator ? 'Onaylandı' : 'Bekliyor'} />
          </CardContent>
        </Card>
      </div>

      <Card className="mt-4">
        <CardHeader className="flex flex-row flex-wrap items-center justify-between gap-2">
          <CardTitle>SMS Gönderim Paneli</CardTitle>
          <div className="flex gap-2">
            <Button variant="outline" onClick={() => void navigate('/bulk-transactions/sms-reports')}>
              Raporlar
            </Button>
            <Button variant="outline" onClick={reload}>
              Yenile
            </Button>
          </div>
        </CardHeader>
        <CardContent className="flex flex-col gap-4">
          <div>
            <h2 className="text-lg font-semibold">Toplu SMS Gönderimi</h2>
            <p className="text-app-muted">
              Öğrenci ve velilerinize kişiselleştirilmiş SMS mesajları gönderin
            </p>
          </div>
          <div className="grid gap-4 md:grid-cols-2">
            <section>
              <h3 className="font-medium">SMS Özellikleri</h3>
              <ul className="list-disc pl-5 text-sm">
                <li>Kişiselleştirilmiş mesajlar</li>
                <li>Toplu gönderim</li>
                <li>Öğrenci ve veli seçimi</li>
                <li>Anlık gönderim raporları</li>
              </ul>
            </section>
            <section>
              <h3 className="font-medium">Dikkat Edilmesi Gerekenler</h3>
              <ul className="list-disc pl-5 text-sm">
                <li>Uzun mesajlar otomatik bölünür</li>
                <li>Kalan kredi: {amount} SMS</li>
                <li>Gönderici: {originator ?? 'Varsayılan'}</li>
                <li>Anlık gönderim yapılır</li>
              </ul>
            </section>
          </div>
          {!usable && !credit.isLoading ? (
            <Alert tone="warning">
              <strong>Uyarı:</strong> SMS krediniz bulunmamaktadır. Mesaj göndermek için kredi yüklemeniz
              gerekmektedir.
            </Alert>
          ) : null}
          <div>
            <Button
              disabled={!usable}
              onClick={() => {
                void queryClient.invalidateQueries({
                  queryKey: ['bulk-transactions', 'sms', 'students', companyId],
                });
                setSendOpen(true);
              }}
            >
              Toplu SMS Gönder
            </Button>
          </div>
        </CardContent>
      </Card>
      {settingsDialog}
      <SmsSendDialog
        open={sendOpen}
        onOpenChange={(open) => {
          setSendOpen(open);
          if (!open) reload();
        }}
        companyId={companyId}
      />
    </>
  );
}
