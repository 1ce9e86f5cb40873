import { lazyChunk } from './lazy-chunk';

const frame = lazyChunk(() => import('@shell/frame/signed-in-frame'));

export const ShellFrame = frame.part((module) => module.ShellFrame);
export const LayoutFrame = frame.part((module) => module.LayoutFrame);
export const FullscreenFrame = frame.part((module) => module.FullscreenFrame);
// Drawn only inside the frames above, so by then the chunk is already here.
export const PageHeader = frame.part((module) => module.PageHeader);

/** Fetches the signed-in frame's code, so a signed-in start draws its menu without a spinner. */
export const preloadSignedInFrame = frame.preload;
