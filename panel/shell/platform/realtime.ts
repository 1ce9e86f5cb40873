import type { Socket } from 'socket.io-client';
import type { RealtimeApi } from './types';

/** One socket client per address, shared by every caller; the socket library loads with the first request. */
export function createRealtime(): RealtimeApi {
  const clients = new Map<string, Promise<Socket>>();
  return {
    async connect(address) {
      let pending = clients.get(address);
      if (!pending) {
        pending = import('socket.io-client').then(({ io }) =>
          io(address, { transports: ['websocket'], autoConnect: false, reconnection: true }),
        );
        clients.set(address, pending);
        // A client that could not be made is forgotten, so the next call tries again.
        pending.catch(() => clients.delete(address));
      }
      const socket = await pending;
      if (!socket.connected) socket.connect();
      return socket;
    },
  };
}
