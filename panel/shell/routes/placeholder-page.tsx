import { PageHeader } from '@shell/frame/page-header';
import { Card } from '@shell/ui/card';
import { useRouteMeta } from './route-meta';

/** The honest stand-in for a screen this version does not offer yet. */
export default function PlaceholderPage() {
  const route = useRouteMeta();
  const title = route?.title ?? '';
  return (
    <>
      <PageHeader />
      <Card className="p-8 text-center" data-testid="placeholder-card" role="status">
        <h2 className="text-base font-semibold text-app-fg">{title}</h2>
        <p className="mt-2 text-sm text-app-muted">
          “{title}” sayfası bu sürümde henüz kullanılamıyor. Hazır olduğunda bu menüden açılacak.
        </p>
      </Card>
    </>
  );
}
