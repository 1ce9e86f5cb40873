import { Alert, Button, Dialog, DialogContent } from '@shell/ui';

/** Shown above the builder while saving is refused because someone else saved meanwhile. */
export function ConflictBanner({ message, onReload, busy }: { message: string; onReload: () => void; busy: boolean }) {
  return (
    <Alert tone="danger" title="Kayıt kapalı: program başka biri tarafından kaydedildi">
      <p>
        {message} Üzerine yazmamak için kaydetme kapatıldı. Devam etmek için son hâli yükleyin; yüklediğinizde bu
        ekrandaki kaydedilmemiş değişiklikleriniz silinir (önce not almak ya da yazdırmak isterseniz düzenleme açık).
      </p>
      <Button size="sm" className="mt-2" onClick={onReload} disabled={busy}>
        Son Hâli Yükle
      </Button>
    </Alert>
  );
}

export function ConflictDialog({
  open,
  onClose,
  onReload,
}: {
  open: boolean;
  onClose: () => void;
  onReload: () => void;
}) {
  return (
    <Dialog open={open} onOpenChange={(next) => !next && onClose()}>
      {open ? (
        <DialogContent
          role="alertdialog"
          hideClose
          title="Program başka biri tarafından kaydedildi"
          footer={
            <>
              <Button variant="outline" onClick={onClose} autoFocus>
                Kapat
              </Button>
              <Button onClick={onReload}>Son Hâli Yükle</Button>
            </>
          }
        >
          <div className="flex flex-col gap-2 text-sm">
            <p>
              Değişiklikleriniz <strong>kaydedilmedi</strong>, ama bu ekranda duruyor. Diğer kişinin kaydının üzerine
              yazmamak için kaydetme kapatıldı.
            </p>
            <p>
              <strong>Son hâli yükle:</strong> sunucudaki güncel program açılır; bu ekrandaki kaydedilmemiş
              değişiklikleriniz silinir.
            </p>
            <p>
              <strong>Kapat:</strong> ekranınız olduğu gibi kalır (inceleyebilir, yazdırabilirsiniz); son hâli yükleyene
              kadar kaydedemezsiniz.
            </p>
          </div>
        </DialogContent>
      ) : null}
    </Dialog>
  );
}
