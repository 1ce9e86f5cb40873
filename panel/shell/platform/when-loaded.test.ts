import { afterEach, describe, expect, it, vi } from 'vitest';
import { whenLoaded } from './when-loaded';

afterEach(() => vi.useRealTimers());

const settled = async (promise: Promise<void>) => {
  let done = false;
  void promise.then(() => (done = true));
  await vi.advanceTimersByTimeAsync(0);
  return done;
};

describe('whenLoaded', () => {
  it('waits for every pending style sheet and image, a failed one included', async () => {
    vi.useFakeTimers();
    const root = document.createElement('div');
    root.innerHTML = '<link rel="stylesheet" href="/a.css"><img alt="">';
    const link = root.querySelector('link') as HTMLLinkElement;
    const image = root.querySelector('img') as HTMLImageElement;
    Object.defineProperty(image, 'complete', { value: false });
    const waiting = whenLoaded(root);
    expect(await settled(waiting)).toBe(false);
    link.dispatchEvent(new Event('error'));
    expect(await settled(waiting)).toBe(false);
    image.dispatchEvent(new Event('load'));
    expect(await settled(waiting)).toBe(true);
  });

  it('gives up waiting at the cap', async () => {
    vi.useFakeTimers();
    const root = document.createElement('div');
    root.innerHTML = '<link rel="stylesheet" href="/never.css">';
    const waiting = whenLoaded(root, undefined, 3000);
    await vi.advanceTimersByTimeAsync(2999);
    expect(await settled(waiting)).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(await settled(waiting)).toBe(true);
  });
});
