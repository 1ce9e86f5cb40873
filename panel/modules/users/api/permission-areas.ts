import { createMenuTree, quickLinks, type MenuNode } from '@shell/menu';
import type { PermissionRequirement } from '@shell/permissions';

export type PermissionAction = 'create' | 'edit' | 'delete';

/** One page or right of the editor: the id that opens it and the ids of its actions, where they exist. */
export interface PermissionRow {
  id: string;
  title: string;
  actions: Partial<Record<PermissionAction, string>>;
}

/** A menu area: its Turkish menu name and its rows; `ids` holds every id of the area. */
export interface PermissionArea {
  key: string;
  title: string;
  rows: PermissionRow[];
  ids: string[];
}

const ACTION_SUFFIXES: Record<PermissionAction, string> = {
  create: '_CREATE',
  edit: '_EDIT',
  delete: '_DELETE',
};

/** Rights that no menu entry names (or names together with another id). */
const TITLES: Record<string, string> = {
  ROLE_EMPLOYEES_SALARY: 'Maaş Bilgileri',
  ROLE_FINANCE_PAYMENT_OVERDUE_PAYMENTS: 'Gecikmiş Ödemeler',
  ROLE_SITE_OPERATIONS_DESIGN: 'Site Tasarımı',
  ROLE_SITE_OPERATIONS_PUBLISH: 'Siteyi Yayınlama',
  ROLE_SITE_OPERATIONS_COMMUNICATION_OPERATIONS: 'İletişim İşlemleri',
  ROLE_SITE_OPERATIONS_SEO_SETTINGS: 'Seo (Arama Motoru)',
  ROLE_SITE_OPERATIONS_SUBSCRIBERS: 'Aboneler',
  ROLE_SUPPORT_REQUESTS_UPDATE: 'Destek Talebi Güncelleme',
  ROLE_LESSONS: 'Dersler',
  ROLE_PRODUCTS_CREATE: 'Siparişler',
};

const ADMINISTRATION: readonly { id: string; title: string }[] = [
  { id: 'ROLE_ACCOUNT_SETTINGS', title: 'Hesap Ayarları' },
  { id: 'ROLE_BRANCHES', title: 'Şubeler' },
  { id: 'ROLE_COMMISSION', title: 'Komisyon Bilgileri' },
];

const idsOf = (requirement: PermissionRequirement): string[] => {
  if (!requirement) return [];
  if (typeof requirement === 'string') return [requirement];
  return 'anyOf' in requirement ? [...requirement.anyOf] : [...requirement.allOf];
};

function collect(node: MenuNode, into: Map<string, string>) {
  for (const id of idsOf(node.permission)) if (!into.has(id)) into.set(id, node.title);
  if (node.kind === 'group') for (const child of node.children) collect(child, into);
}

const actionOf = (id: string, catalogue: ReadonlySet<string>): [string, PermissionAction] | null => {
  for (const [action, suffix] of Object.entries(ACTION_SUFFIXES) as [PermissionAction, string][]) {
    if (id.endsWith(suffix) && catalogue.has(id.slice(0, -suffix.length))) {
      return [id.slice(0, -suffix.length), action];
    }
  }
  return null;
};

/**
 * The catalogue of permission ids grouped as the menu groups its pages: one area per top-level menu entry,
 * the support area, and the administration reached from the quick links and the user menu. Every id of the
 * catalogue appears exactly once, as a row or as one of a row's actions; ids no menu entry names go to the
 * area of their longest named prefix.
 */
export function permissionAreas(catalogue: readonly string[]): PermissionArea[] {
  const known = new Set(catalogue);
  const areas: { key: string; title: string; named: Map<string, string> }[] = [];
  for (const section of createMenuTree({ supportChatUrl: '', publicSiteUrl: '' }).sidebar) {
    if (section.id === 'main') {
      for (const node of section.children) {
        const named = new Map<string, string>();
        collect(node, named);
        areas.push({ key: node.id, title: node.title, named });
      }
    } else {
      const named = new Map<string, string>();
      for (const node of section.children) collect(node, named);
      if (named.size > 0) areas.push({ key: section.id, title: section.heading ?? section.id, named });
    }
  }
  const administration = new Map<string, string>();
  for (const link of quickLinks) for (const id of idsOf(link.permission)) administration.set(id, link.title);
  for (const entry of ADMINISTRATION) administration.set(entry.id, entry.title);
  areas.push({ key: 'administration', title: 'Yönetim', named: administration });

  // An id belongs to the first area that names it.
  const home = new Map<string, number>();
  areas.forEach((area, index) => {
    for (const id of area.named.keys()) if (known.has(id) && !home.has(id)) home.set(id, index);
  });
  const rows = areas.map(() => new Map<string, PermissionRow>());
  const other = new Map<string, PermissionRow>();
  const titleOf = (id: string) =>
    TITLES[id] ?? (home.has(id) ? areas[home.get(id)!].named.get(id) : undefined) ?? id;

  const sorted = [...known].sort();
  // Rows first (ids that are not an action of another id), then the actions onto them.
  for (const id of sorted) {
    if (actionOf(id, known)) continue;
    let index = home.get(id);
    if (index === undefined) {
      let best = '';
      for (const [named, at] of home) {
        if (id.startsWith(`${named}_`) && named.length > best.length) {
          best = named;
          index = at;
        }
      }
    }
    const row: PermissionRow = { id, title: titleOf(id), actions: {} };
    (index === undefined ? other : rows[index]).set(id, row);
  }
  for (const id of sorted) {
    const action = actionOf(id, known);
    if (!action) continue;
    const [base, kind] = action;
    const row = rows.find((area) => area.has(base))?.get(base) ?? other.get(base);
    if (row) row.actions[kind] = id;
  }

  const result: PermissionArea[] = [];
  const push = (key: string, title: string, list: Map<string, PermissionRow>, order: Map<string, string>) => {
    if (list.size === 0) return;
    const position = [...order.keys()];
    const ordered = [...list.values()].sort((a, b) => {
      const pa = position.indexOf(a.id);
      const pb = position.indexOf(b.id);
      return (pa < 0 ? Infinity : pa) - (pb < 0 ? Infinity : pb) || a.id.localeCompare(b.id);
    });
    const ids = ordered.flatMap((row) => [row.id, ...Object.values(row.actions)]);
    result.push({ key, title, rows: ordered, ids });
  };
  areas.forEach((area, index) => push(area.key, area.title, rows[index], area.named));
  push('other', 'Diğer', other, new Map());
  return result;
}
