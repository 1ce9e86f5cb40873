import { lazy, type ComponentType } from 'react';

export interface LazyChunk<M> {
  /** A component of the chunk; it suspends only while the chunk has not arrived yet. */
  part<P extends object>(pick: (module: M) => ComponentType<P>): ComponentType<P>;
  /** Fetches the chunk; once settled, every part draws at once. */
  preload(): Promise<void>;
}

/**
 * Components kept in their own chunk. Code fetched behind the splash must not flash a fallback
 * on the first screen, which a plain `lazy` does while its import promise settles.
 */
export function lazyChunk<M>(load: () => Promise<M>): LazyChunk<M> {
  let loaded: M | undefined;
  let pending: Promise<M> | undefined;
  const fetchChunk = () =>
    (pending ??= load().then(
      (module) => (loaded = module),
      (error: unknown) => {
        // The next attempt fetches again instead of inheriting the failure.
        pending = undefined;
        throw error;
      },
    ));

  function part<P extends object>(pick: (module: M) => ComponentType<P>): ComponentType<P> {
    const Lazy = lazy(() => fetchChunk().then((module) => ({ default: pick(module) })));
    function Part(props: P) {
      // React keeps the subtree when a part first drawn through `Lazy` is later drawn directly.
      const Chosen = loaded ? pick(loaded) : Lazy;
      return <Chosen {...props} />;
    }
    return Part;
  }
  return { part, preload: () => fetchChunk().then(() => undefined) };
}
