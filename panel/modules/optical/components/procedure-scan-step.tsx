import QRCode from 'qrcode';
import { useEffect, useRef, useState } from 'react';
import { omrImageUrl } from '@shell/api/omr';
import { warn } from '@shell/platform/log';
import { socketUses } from '@shell/realtime';
import { getSettings } from '@shell/settings';
import { useSessionUser } from '@shell/session';
import { Button, Card, CardContent } from '@shell/ui';
import { qrPayload, type SheetReference } from '../api/exam-procedure';

interface Progress {
  loading: boolean;
  percent: number;
}

/**
 * The event socket while the optical source is chosen: announces the panel, learns the id the
 * mobile reader pairs with and takes the sheets it sends.
 */
export function useReaderSocket(
  enabled: boolean,
  uniqueKey: string,
  handlers: {
    onPaired: (paired: boolean) => void;
    onSheets: (sheets: SheetReference[]) => void;
    onProgress: (progress: Progress) => void;
  },
) {
  const [socketId, setSocketId] = useState<string | null>(null);
  const latest = useRef(handlers);
  useEffect(() => {
    latest.current = handlers;
  });
  useEffect(() => {
    if (!enabled) return;
    const { socket, release } = socketUses.acquire(getSettings().omrSocketUrl);
    let live = true;
    const onConnectApp = (id: unknown) => live && setSocketId(typeof id === 'string' ? id : String(id ?? ''));
    const onPair = (payload: unknown) => {
      const key = (payload as { uniqueKey?: unknown } | null)?.uniqueKey;
      latest.current.onPaired(key === uniqueKey);
    };
    const onImages = (payload: unknown) =>
      latest.current.onSheets(Array.isArray(payload) ? (payload as SheetReference[]) : []);
    const onLoading = (payload: unknown) => {
      const p = (payload ?? {}) as { loading?: unknown; percent?: unknown };
      latest.current.onProgress({ loading: Boolean(p.loading), percent: Number(p.percent) || 0 });
    };
    let announce = () => {};
    socket
      .then((connection) => {
        if (!live) return;
        announce = () => connection.emit('socket_info');
        connection.on('connect_app', onConnectApp);
        connection.on('listenWebQrCode', onPair);
        connection.on('webDocumentScannerImages', onImages);
        connection.on('loadingWeb', onLoading);
        connection.on('connect', announce);
        if (connection.connected) announce();
      })
      .catch(() => warn('ExamProcedures', 'Optik okuyucu soketi açılamadı'));
    return () => {
      live = false;
      setSocketId(null);
      socket
        .then((connection) => {
          connection.off('connect_app', onConnectApp);
          connection.off('listenWebQrCode', onPair);
          connection.off('webDocumentScannerImages', onImages);
          connection.off('loadingWeb', onLoading);
          connection.off('connect', announce);
        })
        .catch(() => undefined);
      release();
    };
  }, [enabled, uniqueKey]);
  return enabled ? socketId : null;
}

function QrImage({ text }: { text: string }) {
  const [src, setSrc] = useState<string | null>(null);
  useEffect(() => {
    let live = true;
    QRCode.toDataURL(text, {
      width: 256,
      errorCorrectionLevel: 'L',
      color: { dark: '#000000', light: '#ffffff' },
    })
      .then((url) => live && setSrc(url))
      .catch(() => live && setSrc(null));
    return () => {
      live = false;
    };
  }, [text]);
  return src ? <img src={src} width={256} height={256} alt="Mobil uygulama ile okutulacak QR kodu" /> : null;
}

export interface ScanStepProps {
  uniqueKey: string;
  socketId: string | null;
  view: 'qr' | 'sheets';
  sheets: readonly SheetReference[];
  progress: Progress | null;
  uploading: boolean;
  error?: string;
  onUpload: (files: File[]) => void;
  onRemove: (index: number) => void;
  onAddMore: () => void;
}

export function ScanStep(props: ScanStepProps) {
  const user = useSessionUser();
  const company = user.company as { name?: string } | undefined;
  const qr =
    props.socketId === null
      ? null
      : qrPayload({
          company: company?.name ?? '',
          name: user.name ?? '',
          surname: user.surname ?? '',
          company_id: user.company_id,
          uniqueKey: props.uniqueKey,
          webQrSocketId: props.socketId,
        });
  const bar = props.progress?.loading ? (
    <div
      role="progressbar"
      aria-label="Optik yükleme"
      aria-valuenow={props.progress.percent}
      aria-valuemin={0}
      aria-valuemax={100}
    >
      <p className="text-sm">%{props.progress.percent}</p>
      <div className="h-1 w-full rounded bg-app-muted/30">
        <div className="h-1 rounded bg-primary-600" style={{ width: `${props.progress.percent}%` }} />
      </div>
    </div>
  ) : null;
  if (props.view === 'sheets')
    return (
      <div className="flex flex-col gap-3">
        {bar}
        {props.sheets.length === 0 && !bar && (
          <div>
            <h3 className="font-semibold">Optik Tarayın</h3>
            <p className="text-sm">
              Kamerayı dokümanın üzerine tutarak optiklerinizi eş zamanlı olarak taratın.
            </p>
          </div>
        )}
        <ul className="grid grid-cols-2 gap-3 md:grid-cols-4" aria-label="Optikler">
          {props.sheets.map((sheet, i) => (
            <li key={`${sheet.path ?? ''}-${i}`} className="relative rounded border border-app-border p-1">
              <img
                src={omrImageUrl(sheet.uri) ?? undefined}
                alt="Optik resmi"
                className="h-40 w-full object-contain"
              />
              <Button
                size="sm"
                variant="ghost"
                className="absolute right-1 top-1"
                aria-label={`Optiği kaldır: ${i + 1}`}
                onClick={() => props.onRemove(i)}
              >
                ✕
              </Button>
            </li>
          ))}
          <li>
            <Button variant="outline" className="h-40 w-full" onClick={props.onAddMore}>
              Optik Ekle
            </Button>
          </li>
        </ul>
        {props.error && <p className="text-sm text-red-700">{props.error}</p>}
      </div>
    );
  return (
    <div className="flex flex-col gap-4">
      <Card>
        <CardContent className="flex flex-col gap-2 pt-4">
          <h3 className="font-semibold">Kelvora Optik Okuyucu Mobil Uygulaması İle Optik Okuma</h3>
          <p className="text-sm">
            Mobil uygulamamız ile optik formlarınızı telefonunuzun kamerasıyla okutabilir, sonuçları anında
            panelinize aktarabilirsiniz.
          </p>
          <h4 className="font-semibold">Nasıl Kullanılır ?</h4>
          <ol className="list-decimal pl-5 text-sm">
            <li>Uygulamayı App Store veya Google Play&apos;den indirin.</li>
            <li>Uygulamadaki &quot;QR Tarama Yap&quot; butonu ile aşağıdaki QR kodu okutun.</li>
            <li>Optik formları kamera ile tarayın.</li>
            <li>Sonuçları bu ekranda görüntüleyin.</li>
          </ol>
          {qr && (
            <div className="self-start rounded bg-white p-2" data-qr-text={qr}>
              <QrImage text={qr} />
            </div>
          )}
        </CardContent>
      </Card>
      <div className="flex items-center gap-2 text-sm text-app-muted" role="separator">
        <span className="h-px flex-1 bg-app-border" />
        veya
        <span className="h-px flex-1 bg-app-border" />
      </div>
      <p className="text-sm">
        Veya taranmış optik formlarınızı yükleyebilirsiniz.{' '}
        <span className="text-app-muted">
          (Formlarınız tek tek ve tüm köşelerinden doğru bir şekilde kırpılmış olmalıdır.)
        </span>
      </p>
      <label className="flex h-28 cursor-pointer items-center justify-center rounded-md border-2 border-dashed border-app-border text-sm">
        Optikleri sürükleyin ya da seçin
        <input
          type="file"
          multiple
          className="sr-only"
          aria-label="Optik görsellerini yükle"
          accept="image/png, image/jpeg, image/jpg"
          disabled={props.uploading}
          onChange={(event) => {
            const files = Array.from(event.target.files ?? []);
            event.target.value = '';
            if (files.length > 0) props.onUpload(files);
          }}
        />
      </label>
      {props.error && <p className="text-sm text-red-700">{props.error}</p>}
    </div>
  );
}
