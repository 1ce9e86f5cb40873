import { describe, expect, it } from 'vitest';
import type { HelpVideo } from './catalogue';
import {
  formatDuration,
  groupByCategory,
  scoreRoutePattern,
  videoFiles,
  videoForPath,
} from './help-video-match';

describe('scoreRoutePattern', () => {
  it.each<[string, string, number | null]>([
    ['/finance/banks', '/finance/banks', 20021],
    ['/finance/banks/details/:id', '/finance/banks/details/7', 30041],
    ['/finance/banks/details/:id', '/finance/banks/details', null],
    ['/finance/*', '/finance/operations/lists', 10020],
    ['/finance/operations/*', '/finance/operations', null],
    ['/finance/*', '/banks', null],
    ['/finance/banks', '/finance/cashes', null],
    ['/finance/banks', '/finance/banks?tab=2', 20021],
  ])('%s on %s', (pattern, path, score) => expect(scoreRoutePattern(pattern, path)).toBe(score));
});

const video = (slug: string, routes: string[], extra: Partial<HelpVideo> = {}): HelpVideo => ({
  slug,
  title: slug,
  summary: '',
  category: 'Genel',
  durationSeconds: 60,
  order: 1,
  status: 'ready',
  routes,
  ...extra,
});

describe('videoForPath', () => {
  const videos = [
    video('any-operation', ['/finance/operations/*']),
    video('create', ['/finance/operations/create']),
    video('by-id', ['/finance/operations/:kind']),
    video('first-of-two', ['/reports/user']),
    video('second-of-two', ['/reports/user']),
  ];
  it.each([
    ['/finance/operations/create', 'create'],
    ['/finance/operations/lists', 'by-id'],
    ['/finance/operations/online-details/4', 'any-operation'],
    ['/reports/user', 'first-of-two'],
  ])('%s → %s', (path, slug) => expect(videoForPath(videos, path)?.slug).toBe(slug));

  it('finds nothing for a path no pattern fits', () => expect(videoForPath(videos, '/dashboard')).toBeNull());
});

describe('catalogue helpers', () => {
  it('keeps categories in first-seen order and sorts their videos', () => {
    const grouped = groupByCategory([
      video('b2', [], { category: 'B', order: 2 }),
      video('a1', [], { category: 'A', order: 1 }),
      video('b1', [], { category: 'B', order: 1 }),
    ]);
    expect(grouped.map((group) => [group.category, group.videos.map((v) => v.slug)])).toEqual([
      ['B', ['b1', 'b2']],
      ['A', ['a1']],
    ]);
  });

  it.each([
    [59, '0:59'],
    [245, '4:05'],
    [3600, '1:00:00'],
    [3725, '1:02:05'],
  ])('formats %s seconds as %s', (seconds, text) => expect(formatDuration(seconds)).toBe(text));

  it('builds file addresses from the setting, else the catalogue base, without trailing slashes', () => {
    expect(videoFiles('a', 'https://cdn.test/v//', 'https://x.test').video).toBe(
      'https://cdn.test/v/a/a.mp4',
    );
    expect(videoFiles('a', null, 'https://x.test/').poster).toBe('https://x.test/a/a.poster.webp');
  });
});
