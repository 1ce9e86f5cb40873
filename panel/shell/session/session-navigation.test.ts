import { describe, expect, it } from 'vitest';
import { currentLocation, navigateTo, registerSessionNavigator } from './session-navigation';

describe('session navigation before the router registers', () => {
  it('reads the in-app location from a hash address and holds the latest move until registration', () => {
    window.location.hash = '#/finance/payments?page=2#top';
    expect(currentLocation()).toEqual({ pathname: '/finance/payments', search: '?page=2', hash: '#top' });

    navigateTo('/dashboard');
    navigateTo('/auth/login', { replace: true, state: { from: '/x' } });
    const moves: unknown[] = [];
    const unregister = registerSessionNavigator({
      navigate: (to, options) => moves.push([to, options]),
      location: () => ({ pathname: '/here', search: '', hash: '' }),
    });
    expect(moves).toEqual([['/auth/login', { replace: true, state: { from: '/x' } }]]);
    expect(currentLocation().pathname).toBe('/here');
    unregister();
  });
});
