import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { Suspense, useState } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import { lazyChunk } from './lazy-chunk';

function Counter({ label }: { label: string }) {
  const [count, setCount] = useState(0);
  return (
    <button type="button" onClick={() => setCount(count + 1)}>
      {label} {count}
    </button>
  );
}

function Title({ text }: { text: string }) {
  return <h1>{text}</h1>;
}

/** A chunk whose arrival the test decides, counting how often it is fetched. */
function deferredChunk() {
  const module = { Counter, Title };
  let arrive: () => void = () => undefined;
  let fail: (error: Error) => void = () => undefined;
  let fetches = 0;
  const chunk = lazyChunk(() => {
    fetches += 1;
    return new Promise<typeof module>((resolve, reject) => {
      arrive = () => resolve(module);
      fail = reject;
    });
  });
  return { chunk, arrive: () => arrive(), fail: (error: Error) => fail(error), fetches: () => fetches };
}

function draw(node: React.ReactNode) {
  return render(<Suspense fallback={<p>Yükleniyor ...</p>}>{node}</Suspense>);
}

describe('lazyChunk', () => {
  afterEach(cleanup);

  it('draws every part at once, without the fallback, after one preload of the shared chunk', async () => {
    const { chunk, arrive, fetches } = deferredChunk();
    const LazyCounter = chunk.part((module) => module.Counter);
    const LazyTitle = chunk.part((module) => module.Title);
    const preloaded = chunk.preload();
    arrive();
    await preloaded;

    draw(
      <>
        <LazyTitle text="Panel" />
        <LazyCounter label="Sayaç" />
      </>,
    );
    expect(screen.queryByText('Yükleniyor ...')).toBeNull();
    expect(screen.getByRole('heading', { name: 'Panel' })).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Sayaç 0' })).toBeTruthy();
    expect(fetches()).toBe(1);
  });

  it('suspends a part mounted before the chunk arrives and keeps its state across later renders', async () => {
    const { chunk, arrive } = deferredChunk();
    const LazyCounter = chunk.part((module) => module.Counter);
    const view = draw(<LazyCounter label="Sayaç" />);
    expect(screen.getByText('Yükleniyor ...')).toBeTruthy();

    await act(async () => arrive());
    fireEvent.click(screen.getByRole('button', { name: 'Sayaç 0' }));
    view.rerender(
      <Suspense fallback={<p>Yükleniyor ...</p>}>
        <LazyCounter label="Sayaç" />
      </Suspense>,
    );
    // A remount would have started the count again.
    expect(screen.getByRole('button', { name: 'Sayaç 1' })).toBeTruthy();
  });

  it('fetches again after a failed preload', async () => {
    const { chunk, arrive, fail, fetches } = deferredChunk();
    const LazyTitle = chunk.part((module) => module.Title);
    const first = chunk.preload();
    fail(new Error('ağ hatası'));
    await expect(first).rejects.toThrow('ağ hatası');

    const second = chunk.preload();
    arrive();
    await second;
    expect(fetches()).toBe(2);
    draw(<LazyTitle text="Panel" />);
    expect(screen.getByRole('heading', { name: 'Panel' })).toBeTruthy();
  });
});
