import { Card, CardContent, cn } from '@shell/ui';
import type { ReadQuality } from '../api/exam-results';

function Figure({ label, value, tone }: { label: string; value: number; tone?: 'warning' | 'danger' }) {
  return (
    <div className="flex flex-col">
      <dt className="text-xs text-app-muted">{label}</dt>
      <dd
        className={cn(
          'text-xl font-semibold',
          value > 0 && tone === 'warning' && 'text-amber-700 dark:text-amber-300',
          value > 0 && tone === 'danger' && 'text-red-700 dark:text-red-300',
        )}
      >
        {value}
      </dd>
    </div>
  );
}

export function ReadQualityCard({ quality }: { quality: ReadQuality }) {
  return (
    <Card
      role="region"
      aria-label="Okuma Kalitesi"
      className={cn(
        quality.needsCheck
          ? 'border-amber-300 bg-amber-50 dark:bg-amber-950/30'
          : 'border-emerald-300 bg-emerald-50 dark:bg-emerald-950/30',
      )}
    >
      <CardContent className="flex flex-col gap-3 pt-4">
        <div>
          <h2 className="font-semibold">Okuma Kalitesi</h2>
          <p className="text-sm">
            {quality.needsCheck
              ? 'Aşağıdaki kâğıtları kontrol etmeniz önerilir.'
              : 'Tüm kâğıtlar sorunsuz okundu.'}
          </p>
        </div>
        <dl className="grid grid-cols-2 gap-3 sm:grid-cols-5">
          <Figure label="Okunan kâğıt" value={quality.sheets} />
          <Figure label="Öğrenci eşleşmedi" value={quality.unmatched} tone="warning" />
          <Figure label="Kitapçık okunamadı" value={quality.noBooklet} tone="warning" />
          <Figure label="Çoklu işaret" value={quality.multiMarked} tone="danger" />
          <Figure label="Boş kâğıt" value={quality.blankSheets} tone="danger" />
        </dl>
      </CardContent>
    </Card>
  );
}
