import type { MenuNode, MenuTree } from '@shell/menu';
import type { HelpVideo } from '@shell/help-videos/catalogue';
import { formatDuration } from '@shell/help-videos/help-video-match';

export const MIN_QUERY_LENGTH = 2;

export interface SearchHit {
  key: string;
  title: string;
  detail?: string;
  /** Absent when the hit cannot be opened. */
  path?: string;
  video?: HelpVideo;
}

export function turkishLower(text: string): string {
  return text.toLocaleLowerCase('tr-TR');
}

interface Destination {
  title: string;
  trail: string;
  path: string;
}

/** Every place the menu leads to: sidebar leaves with their group trail, quick links, user-menu links. */
export function menuDestinations(menu: MenuTree): Destination[] {
  const found: Destination[] = [];
  const seen = new Set<string>();
  const add = (title: string, trail: string, path: string) => {
    if (seen.has(path)) return;
    seen.add(path);
    found.push({ title, trail, path });
  };
  const walk = (nodes: readonly MenuNode[], trail: string[]) => {
    for (const node of nodes) {
      if (node.kind === 'item') add(node.title, trail.join(' › '), node.path);
      else walk(node.children, [...trail, node.title]);
    }
  };
  for (const section of menu.sidebar) walk(section.children, []);
  for (const link of menu.quickLinks) add(link.title, '', link.path);
  for (const entry of menu.userMenu) if (entry.kind === 'link') add(entry.title, '', entry.path);
  return found;
}

export function searchPages(menu: MenuTree, query: string, limit = 8): SearchHit[] {
  const needle = turkishLower(query.trim());
  if (needle.length < MIN_QUERY_LENGTH) return [];
  return menuDestinations(menu)
    .filter((destination) => turkishLower(`${destination.title} ${destination.trail}`).includes(needle))
    .slice(0, limit)
    .map((destination) => ({
      key: `page:${destination.path}`,
      title: destination.title,
      detail: destination.trail || undefined,
      path: destination.path,
    }));
}

export function searchVideos(videos: readonly HelpVideo[], query: string, limit = 5): SearchHit[] {
  const words = turkishLower(query.trim()).split(/\s+/).filter(Boolean);
  if (query.trim().length < MIN_QUERY_LENGTH) return [];
  return videos
    .filter((video) => {
      const title = turkishLower(video.title);
      return words.every((word) => title.includes(word));
    })
    .slice(0, limit)
    .map((video) => ({
      key: `video:${video.slug}`,
      title: video.title,
      detail: `Video • ${formatDuration(video.durationSeconds)}`,
      video,
    }));
}

export interface GlobalSearchAnswer {
  students?: Array<{
    id: number | string;
    name_lastname?: string;
    registration_type?: string;
    class_name?: string;
    parent_phone?: string;
  }>;
  users?: Array<{ id: number | string; name?: string; surname?: string; email?: string }>;
  current_accounts?: Array<{ id: number | string; name?: string }>;
}

export interface ServiceGroups {
  students: SearchHit[];
  users: SearchHit[];
  currentAccounts: SearchHit[];
}

const listOf = <T>(value: T[] | undefined): T[] => (Array.isArray(value) ? value : []);

/** The three service groups; a missing list is an empty one. */
export function serviceGroups(answer: GlobalSearchAnswer | null | undefined): ServiceGroups {
  return {
    students: listOf(answer?.students).map((student) => ({
      key: `student:${student.id}`,
      title: student.name_lastname ?? '',
      detail: [
        student.registration_type === 'pre' ? 'Ön Kayıt' : 'Kesin Kayıt',
        student.class_name,
        student.parent_phone,
      ]
        .filter((part) => part !== undefined && part !== null && part !== '')
        .join(' • '),
      path: `/applications/registration/detail/${student.id}`,
    })),
    users: listOf(answer?.users).map((user) => ({
      key: `user:${user.id}`,
      title: [user.name, user.surname].filter(Boolean).join(' '),
      detail: user.email,
    })),
    currentAccounts: listOf(answer?.current_accounts).map((account) => ({
      key: `account:${account.id}`,
      title: account.name ?? '',
      path: `/finance/current-accounts/lists/detail/${account.id}`,
    })),
  };
}
