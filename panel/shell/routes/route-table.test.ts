import { describe, expect, it } from 'vitest';
import { collectModuleRoutes, getModuleRoutes } from './collect-routes';
import {
  buildRouteTable,
  currentRoutePath,
  findRouteByPath,
  planPreload,
  resolveFirstAllowed,
} from './route-table';
import type { ModuleRouteDefinition, PageLoader } from './define-routes';

const modules = getModuleRoutes();
const table = buildRouteTable(modules, false);

describe('route table', () => {
  it('holds every definition once: 148 with the sign-in and shell routes, the kit only when switched on', () => {
    const withKit = buildRouteTable(modules, true);
    expect(withKit).toHaveLength(148);
    expect(new Set(withKit.map((route) => route.path)).size).toBe(148);
    expect(table.map((route) => route.path)).not.toContain('/dev/kit');
    expect(table.every((route) => route.status === 'migrated')).toBe(true);
  });

  it('gives every route either a page or a redirect, never both', () => {
    const signedIn = table.filter((route) => route.access !== 'public' && route.path !== '/logout');
    for (const route of signedIn)
      expect([route.path, Boolean(route.page) !== Boolean(route.redirectTo)]).toEqual([route.path, true]);
  });

  it('points every redirect at a defined route', () => {
    for (const route of table) {
      const targets =
        typeof route.redirectTo === 'string' ? [route.redirectTo] : (route.redirectTo?.firstAllowed ?? []);
      for (const target of targets) {
        const known =
          findRouteByPath(table, target) ??
          table.find((other) => other.path.includes(':') && target.startsWith(other.path.split('/:')[0]!));
        expect([route.path, target, Boolean(known)]).toEqual([route.path, target, true]);
      }
    }
  });

  it('collects module files in path order and refuses a file without a list', () => {
    const collected = collectModuleRoutes({
      '../../modules/zeta/routes.ts': { default: [{ path: '/z', title: 'Z', status: 'migrated' }] },
      '../../modules/alpha/routes.ts': { default: [{ path: '/a', title: 'A', status: 'migrated' }] },
    });
    expect(collected.map((route) => [route.module, route.path])).toEqual([
      ['alpha', '/a'],
      ['zeta', '/z'],
    ]);
    expect(() => collectModuleRoutes({ '../../modules/broken/routes.ts': { default: {} } })).toThrow(
      'modules/broken/routes.ts',
    );
  });

  it('marks the full-screen pages', () => {
    expect(
      table
        .filter((route) => route.chrome === 'fullscreen')
        .map((route) => route.path)
        .sort(),
    ).toEqual(['/meetings/live/:id', '/site-operations/design/pages/:id', '/site-operations/pages/:id']);
  });
});

describe('resolveFirstAllowed', () => {
  const finance = (findRouteByPath(table, '/finance')!.redirectTo as { firstAllowed: string[] }).firstAllowed;
  const reports = (findRouteByPath(table, '/reports')!.redirectTo as { firstAllowed: string[] }).firstAllowed;
  it.each<[string, readonly string[], string[], string | null]>([
    ['finance with income rights', finance, ['ROLE_FINANCE_INCOME_EXPENSES'], '/finance/income/list'],
    [
      'finance with only the type right',
      finance,
      ['ROLE_FINANCE_INCOME_EXPENSES_TYPE'],
      '/finance/income/types',
    ],
    // Current accounts have no guard, so they qualify for anyone without the income rights.
    ['finance without income rights', finance, ['ROLE_FINANCE_BANK'], '/finance/current-accounts'],
    ['reports with none of the report rights', reports, ['ROLE_REPORTS'], null],
    ['reports with the stock report right', reports, ['ROLE_REPORTS_STOCK_REPORT'], '/reports/stock'],
    ['a path without a route never qualifies', ['/nowhere', '/todos'], [], '/todos'],
  ])('%s', (_name, candidates, held, expected) => {
    expect(resolveFirstAllowed(candidates, table, new Set(held))).toBe(expected);
  });
});

describe('planPreload', () => {
  const page = (name: string): PageLoader =>
    Object.assign(async () => ({ default: () => null }), { displayName: name });
  const dashboard = page('dashboard');
  const banks = page('banks');
  const detail = page('detail');
  const routes: ModuleRouteDefinition[] = [
    { path: '/dashboard', title: '', page: dashboard, status: 'migrated', module: 'm' },
    {
      path: '/finance',
      title: '',
      redirectTo: { firstAllowed: ['/finance/cashes', '/finance/banks'] },
      status: 'migrated',
      module: 'm',
    },
    {
      path: '/finance/cashes',
      title: '',
      guard: 'ROLE_FINANCE_CASH',
      page: page('cashes'),
      status: 'migrated',
      module: 'm',
    },
    { path: '/finance/banks', title: '', page: banks, status: 'migrated', module: 'm' },
    { path: '/items/:id', title: '', page: detail, status: 'migrated', module: 'm' },
    { path: '/a', title: '', redirectTo: '/b', status: 'migrated', module: 'm' },
    { path: '/b', title: '', redirectTo: '/c', status: 'migrated', module: 'm' },
    { path: '/c', title: '', redirectTo: '/d', status: 'migrated', module: 'm' },
    { path: '/d', title: '', redirectTo: '/e', status: 'migrated', module: 'm' },
    { path: '/e', title: '', redirectTo: '/dashboard', status: 'migrated', module: 'm' },
    { path: '/loop', title: '', redirectTo: '/loop2', status: 'migrated', module: 'm' },
    { path: '/loop2', title: '', redirectTo: '/loop', status: 'migrated', module: 'm' },
  ];
  it.each<[string, string[], PageLoader[]]>([
    ['/', [], [dashboard]],
    ['/finance', [], [banks]],
    ['/items/42', [], [detail]],
    ['/b', [], [dashboard]],
    ['/a', [], []],
    ['/loop', [], []],
    ['/unknown', [], []],
  ])('%s', (path, held, expected) => expect(planPreload(path, routes, new Set(held))).toEqual(expected));
});

describe('currentRoutePath', () => {
  it.each<[{ pathname: string; hash: string }, 'hash' | 'browser', string]>([
    [{ pathname: '/index.html', hash: '#/finance/banks?page=2' }, 'hash', '/finance/banks'],
    [{ pathname: '/', hash: '' }, 'hash', '/'],
    [{ pathname: '/finance', hash: '#x' }, 'browser', '/finance'],
  ])('%o in %s mode', (location, mode, path) => expect(currentRoutePath(location, mode)).toBe(path));
});
