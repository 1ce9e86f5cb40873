import { lazy, Suspense } from 'react';
import { usePreviewRequest } from './preview-store';

// The dialog's code loads with the first preview, not with the start page.
const PreviewDialog = lazy(() => import('./preview-dialog'));

/** Mount point of the document preview dialog opened by `platform.previewHtml`. */
export function PreviewHost() {
  const request = usePreviewRequest();
  if (!request) return null;
  return (
    <Suspense fallback={null}>
      <PreviewDialog key={request.sequence} request={request} />
    </Suspense>
  );
}
