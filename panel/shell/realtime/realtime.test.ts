import { QueryClient } from '@tanstack/react-query';
import { describe, expect, it } from 'vitest';
import { createRealtime } from '@shell/platform/realtime';
import { createSocketUses } from './shared-socket';
import {
  clearNotificationCount,
  countOf,
  decreaseMessageCount,
  messagesLabel,
  notificationsLabel,
  unreadKeys,
  type UnreadCounters,
} from './unread-counts';

describe('countOf', () => {
  it.each<[unknown, number]>([
    [3, 3],
    ['3', 3],
    [' 7 ', 7],
    [-2, 0],
    ['abc', 0],
    ['', 0],
    [null, 0],
    [undefined, 0],
    [Number.NaN, 0],
  ])('%o counts as %d', (value, count) => expect(countOf(value)).toBe(count));
});

describe('local adjustments', () => {
  function cacheWith(...entries: Array<[unknown, unknown, UnreadCounters]>) {
    const client = new QueryClient();
    for (const [company, user, counters] of entries)
      client.setQueryData(unreadKeys.list(company, user), counters);
    return client;
  }

  it('lowers the message count of every cached counter, reading numeric text', () => {
    const client = cacheWith(
      [1, 1, { messages_unread_count: '3', notifications_unread_count: 2 }],
      [2, 1, { messages_unread_count: 5 }],
    );
    decreaseMessageCount(client, 2);
    expect(client.getQueryData<UnreadCounters>(unreadKeys.list(1, 1))).toEqual({
      messages_unread_count: 1,
      notifications_unread_count: 2,
    });
    expect(countOf(client.getQueryData<UnreadCounters>(unreadKeys.list(2, 1))?.messages_unread_count)).toBe(
      3,
    );
  });

  it('never shows a negative count after lowering too far, and clears notifications to 0', () => {
    const client = cacheWith([1, 1, { messages_unread_count: 1, notifications_unread_count: '4' }]);
    decreaseMessageCount(client, 3);
    clearNotificationCount(client);
    const counters = client.getQueryData<UnreadCounters>(unreadKeys.list(1, 1));
    expect(countOf(counters?.messages_unread_count)).toBe(0);
    expect(counters?.notifications_unread_count).toBe(0);
  });

  it('names the buttons with their counts', () => {
    expect([messagesLabel(0), messagesLabel(4), notificationsLabel(0), notificationsLabel(2)]).toEqual([
      'Mesajlar',
      'Mesajlar, 4 okunmamış',
      'Bildirimler',
      'Bildirimler, 2 okunmamış',
    ]);
  });
});

describe('shared sockets', () => {
  // Nothing listens here; the sockets only try to connect, which is enough to see who shares and who closes.
  const address = 'http://127.0.0.1:9';

  it('gives two users of an address one connection and closes it only after the last lets go', async () => {
    const realtime = createRealtime();
    const uses = createSocketUses((target) => realtime.connect(target));
    const first = uses.acquire(address);
    const second = uses.acquire(address);
    const [a, b] = await Promise.all([first.socket, second.socket]);
    expect(a).toBe(b);
    expect(a.active).toBe(true);
    first.release();
    first.release();
    await Promise.resolve();
    expect(uses.usesOf(address)).toBe(1);
    expect(a.active).toBe(true);
    second.release();
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(a.active).toBe(false);
  });

  it('closes a connection whose only user finished before it was ready, and reconnects it for the next', async () => {
    const realtime = createRealtime();
    const uses = createSocketUses((target) => realtime.connect(target));
    const early = uses.acquire(address);
    early.release();
    const socket = await early.socket;
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(socket.active).toBe(false);
    const again = uses.acquire(address);
    expect(await again.socket).toBe(socket);
    expect(socket.active).toBe(true);
    again.release();
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(socket.active).toBe(false);
  });
});
