import { Spinner } from '@shell/ui/spinner';

/** Shown while a page's code loads. */
export function PageSpinner() {
  return (
    <div className="flex min-h-[40vh] items-center justify-center gap-2 text-sm text-app-muted" role="status">
      <Spinner label="" />
      <span>Yükleniyor ...</span>
    </div>
  );
}
