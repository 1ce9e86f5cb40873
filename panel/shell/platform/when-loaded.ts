const LOAD_CAP_MS = 10000;

function loaded(element: Element): boolean {
  // Compared by tag name: the elements may belong to a frame, whose classes differ from this window's.
  if (element.localName === 'img') return (element as HTMLImageElement).complete;
  if (element.localName === 'video') return (element as HTMLVideoElement).readyState >= 2;
  return (element as HTMLLinkElement).sheet !== null;
}

/**
 * Resolves once the images, videos and style sheets under `root` and the fonts have loaded
 * (or failed), so a print shows them; never waits longer than the cap.
 */
export function whenLoaded(root: ParentNode, fonts?: FontFaceSet, capMs = LOAD_CAP_MS): Promise<void> {
  const pending = Array.from(root.querySelectorAll('img, video, link[rel="stylesheet"]'))
    .filter((element) => !loaded(element))
    .map(
      (element) =>
        new Promise<void>((resolve) => {
          for (const event of ['load', 'loadeddata', 'error']) {
            element.addEventListener(event, () => resolve(), { once: true });
          }
        }),
    );
  const all = Promise.all(pending).then(() => fonts?.ready);
  let timer: ReturnType<typeof setTimeout> | undefined;
  const cap = new Promise<void>((resolve) => {
    timer = setTimeout(resolve, capMs);
  });
  return Promise.race([all, cap]).then(() => clearTimeout(timer));
}
