import { omrImageUrl } from '@shell/api/omr';
import { BRAND } from '@shell/boot/brand';
import { platform } from '@shell/platform';
import { Alert, Button, Card, CardContent, cn } from '@shell/ui';
import { firstSheetNote, type FirstSheet } from '../api/exam-procedure';

function FirstSheetResult({ result }: { result: FirstSheet }) {
  const overlay = omrImageUrl(result.overlay);
  const note = firstSheetNote(result);
  const multi = result.multiMarked ?? 0;
  return (
    <div className="flex flex-col gap-2 md:flex-row">
      {overlay && (
        <button
          type="button"
          aria-label="Okuma sonucunu yeni sekmede aç"
          onClick={() => platform.openExternal(overlay)}
          className="shrink-0"
        >
          <img src={overlay} alt="Okuma sonucu" className="h-56 rounded border object-contain" />
        </button>
      )}
      <div className="flex flex-col gap-2">
        <dl className="grid grid-cols-[auto_1fr] gap-x-4 gap-y-1 text-sm" aria-label="İlk sayfa okuması">
          <dt>İşaretli cevap</dt>
          <dd>{result.answeredCount ?? 0}</dd>
          <dt>Okunan TC</dt>
          <dd>{result.tc || '—'}</dd>
          <dt>Eşleşen öğrenci</dt>
          <dd>{result.student?.name_lastname || 'bulunamadı'}</dd>
          <dt>Çoklu işaret</dt>
          <dd className={cn(multi > 2 ? 'text-red-700' : 'text-emerald-700')}>{multi}</dd>
        </dl>
        <Alert tone={note.tone}>{note.text}</Alert>
      </div>
    </div>
  );
}

export function FinishStep({
  sheets,
  checking,
  result,
  onCheck,
}: {
  sheets: number;
  checking: boolean;
  result: FirstSheet | null;
  onCheck: () => void;
}) {
  const { email, whatsappNumber, whatsappLink } = BRAND.support;
  return (
    <div className="flex flex-col gap-4">
      <div>
        <h2 className="text-lg font-semibold">İşlemimiz Tamamlanmak Üzere!</h2>
        <p className="text-sm">Sınav okuma işlemini başlatmanız gerekmektedir.</p>
        <p className="text-sm">
          Sınav okuma işlemi tamamlandığında sizleri bilgilendireceğiz. Bu işlem yaklaşık 1-2 dakika arasında
          gerçekleşmektedir.
        </p>
      </div>
      {sheets > 0 && (
        <Card>
          <CardContent className="flex flex-col gap-2 pt-4">
            <h3 className="font-semibold">Başlamadan önce ilk sayfayı kontrol edin</h3>
            <p className="text-sm">
              Tek bir optik okunur ve sonucu gösterilir. Böylece hatalı bir şablonla tüm optiklerin boşa
              okunmasını önlersiniz.
            </p>
            <Button variant="secondary" className="self-start" disabled={checking} onClick={onCheck}>
              {checking ? 'Okunuyor...' : 'İlk Sayfayı Oku'}
            </Button>
            {result && <FirstSheetResult result={result} />}
          </CardContent>
        </Card>
      )}
      <Alert tone="warning" title="Süreç hakkında bilgilendirme:">
        <div className="flex flex-col gap-2 text-sm">
          <p>
            <strong>Sınav Okuma İşleminin Başlatılması:</strong> Lütfen sınav okuma işlemini başlatmak için
            gerekli adımları izleyin.
          </p>
          <p>
            <strong>İşlem Süresi:</strong> Sınav okuma işlemi, sınavın uzunluğuna ve sistem performansına
            bağlı olarak 1-2 dakika sürecektir.
          </p>
          <p>
            <strong>Bilgilendirme:</strong> İşlem tamamlandığında sizi otomatik olarak bilgilendireceğiz.
          </p>
          <p className="font-semibold">Dikkat Edilmesi Gerekenler:</p>
          <p>- İşlem sırasında tarayıcıyı veya uygulamayı kapatmayınız.</p>
          <p>- Eğer bir hata ile karşılaşırsanız, lütfen destek ekibimize başvurunuz.</p>
          <p>
            <strong>Destek:</strong> Herhangi bir sorunuz olursa veya yardıma ihtiyacınız olursa destek
            ekibimize{' '}
            <button type="button" className="underline" onClick={() => platform.openExternal(whatsappLink)}>
              WhatsApp’tan ({whatsappNumber})
            </button>{' '}
            ya da{' '}
            <button
              type="button"
              className="underline"
              onClick={() => platform.openExternal(`mailto:${email}`)}
            >
              e-posta
            </button>{' '}
            ile ulaşabilirsiniz.
          </p>
        </div>
      </Alert>
    </div>
  );
}
