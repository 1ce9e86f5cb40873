import type { Socket } from 'socket.io-client';
import { platform } from '@shell/platform';

type Connect = (address: string) => Promise<Socket>;

/**
 * Counts the uses of each shared socket: the connection closes when the last
 * user lets go, also when that user finished before the socket was ready.
 */
export function createSocketUses(connect: Connect) {
  const uses = new Map<string, number>();
  const count = (address: string) => uses.get(address) ?? 0;
  return {
    /** Takes one use of the address's connection; the returned release gives it back. */
    acquire(address: string): { socket: Promise<Socket>; release: () => void } {
      uses.set(address, count(address) + 1);
      const socket = connect(address);
      let released = false;
      const release = () => {
        if (released) return;
        released = true;
        const left = count(address) - 1;
        if (left > 0) uses.set(address, left);
        else uses.delete(address);
        if (left <= 0)
          socket.then((connection) => count(address) === 0 && connection.disconnect()).catch(() => undefined);
      };
      return { socket, release };
    },
    usesOf: count,
  };
}

export const socketUses = createSocketUses((address) => platform.realtime.connect(address));

/** The shared socket for an address, connected; one connection per address for the whole run. */
export function connect(address: string): Promise<Socket> {
  return platform.realtime.connect(address);
}
