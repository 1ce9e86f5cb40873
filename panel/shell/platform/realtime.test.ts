import { describe, expect, it, vi } from 'vitest';

const made: Array<{ address: string; connected: boolean; connect: () => void }> = [];
let failNext = false;

vi.mock('socket.io-client', () => ({
  io: (address: string) => {
    if (failNext) {
      failNext = false;
      throw new Error('bağlanamadı');
    }
    const socket = {
      address,
      connected: false,
      connect: vi.fn(() => {
        socket.connected = true;
      }),
    };
    made.push(socket);
    return socket;
  },
}));

const { createRealtime } = await import('./realtime');

describe('realtime.connect', () => {
  it('shares one connected client per address, even for concurrent callers', async () => {
    const realtime = createRealtime();
    const [a, b] = await Promise.all([
      realtime.connect('https://optik.example'),
      realtime.connect('https://optik.example'),
    ]);
    const other = await realtime.connect('https://baska.example');
    expect(a).toBe(b);
    expect(other).not.toBe(a);
    expect(made.map((socket) => socket.address)).toEqual(['https://optik.example', 'https://baska.example']);
    expect(a.connected).toBe(true);
  });

  it('tries again after a client could not be made', async () => {
    const realtime = createRealtime();
    failNext = true;
    await expect(realtime.connect('https://yeni.example')).rejects.toThrow('bağlanamadı');
    await expect(realtime.connect('https://yeni.example')).resolves.toMatchObject({ connected: true });
  });
});
