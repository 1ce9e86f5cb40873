import { act, cleanup, render } from '@testing-library/react';
import { MemoryRouter } from 'react-router';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ScrollOnNavigate } from './scroll';

function at(path: string) {
  return render(
    <MemoryRouter initialEntries={[path]}>
      <ScrollOnNavigate />
    </MemoryRouter>,
  );
}

describe('ScrollOnNavigate', () => {
  let scrollTo: ReturnType<typeof vi.fn>;
  beforeEach(() => {
    scrollTo = vi.fn();
    vi.stubGlobal('scrollTo', scrollTo);
  });
  afterEach(() => {
    cleanup();
    document.body.querySelectorAll('[data-extra]').forEach((node) => node.remove());
    vi.unstubAllGlobals();
    vi.useRealTimers();
  });

  function addSection(id: string, top: number) {
    const section = document.createElement('section');
    section.id = id;
    section.dataset.extra = '';
    section.getBoundingClientRect = () => ({ top }) as DOMRect;
    document.body.appendChild(section);
  }

  it('goes to the top of a page without a fragment', () => {
    at('/finance/banks');
    expect(scrollTo).toHaveBeenCalledWith({ top: 0 });
  });

  it('scrolls to the decoded fragment, less the sticky header, also when the element comes later', async () => {
    const header = document.createElement('header');
    header.dataset.stickyHeader = '';
    header.dataset.extra = '';
    header.getBoundingClientRect = () => ({ height: 56 }) as DOMRect;
    document.body.appendChild(header);
    at('/finance/banks#taksit%20plan%C4%B1');
    expect(scrollTo).not.toHaveBeenCalled();
    await act(async () => {
      addSection('taksit planı', 400);
      await new Promise((resolve) => setTimeout(resolve, 0));
    });
    expect(scrollTo).toHaveBeenCalledWith({ top: 344 });
  });

  it('stops waiting for a missing element after ten seconds', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    at('/finance/banks#later');
    await act(async () => vi.advanceTimersByTime(10_001));
    vi.useRealTimers();
    await act(async () => {
      addSection('later', 100);
      await new Promise((resolve) => setTimeout(resolve, 0));
    });
    expect(scrollTo).not.toHaveBeenCalled();
  });
});
