import { useState } from 'react';
import { omrImageUrl } from '@shell/api/omr';
import { Dialog, DialogContent } from '@shell/ui';
import { webAddress } from '@shell/platform';

function Thumbnail({ title, address }: { title: string; address: string | null | undefined }) {
  const [open, setOpen] = useState(false);
  const url = webAddress(omrImageUrl(address));
  return (
    <figure className="flex flex-col items-center gap-1">
      <figcaption className="font-semibold">{title}</figcaption>
      {url ? (
        <>
          <button type="button" aria-label={`${title} büyüt`} onClick={() => setOpen(true)}>
            <img
              src={url}
              alt={title}
              width={200}
              height={200}
              className="h-[200px] w-[200px] border object-contain"
            />
          </button>
          <Dialog open={open} onOpenChange={setOpen}>
            {open ? (
              <DialogContent size="lg" title={title}>
                <img src={url} alt={title} className="max-h-[80vh] w-full object-contain" />
              </DialogContent>
            ) : null}
          </Dialog>
        </>
      ) : (
        <div className="flex h-[200px] w-[200px] items-center justify-center border bg-zinc-100 text-xs">
          -
        </div>
      )}
    </figure>
  );
}

/** The scanned sheet and the sheet with the reading drawn on it. */
export function SheetImages({ scanned, read }: { scanned?: string | null; read?: string | null }) {
  return (
    <div className="flex flex-wrap justify-center gap-6" data-pdf-block="">
      <Thumbnail title="Taranmış Optik Form" address={scanned} />
      <Thumbnail title="Okunmuş Optik Form" address={read} />
    </div>
  );
}
