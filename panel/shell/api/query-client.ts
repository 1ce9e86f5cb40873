import { MutationCache, QueryCache, QueryClient } from '@tanstack/react-query';
import { ApiError } from './api-error';
import { reportQueryError } from './report-query-error';

/** Queries are retried once, at once, and only when no usable response came back. */
export function retryNetworkOnce(failureCount: number, error: unknown): boolean {
  return failureCount < 1 && error instanceof ApiError && error.kind === 'network';
}

export function createQueryClient(): QueryClient {
  return new QueryClient({
    queryCache: new QueryCache({ onError: (error, query) => reportQueryError(error, query.meta) }),
    mutationCache: new MutationCache({
      onError: (error, _variables, _context, mutation) => reportQueryError(error, mutation.meta),
    }),
    defaultOptions: {
      queries: {
        staleTime: 0,
        gcTime: 300_000,
        refetchOnWindowFocus: false,
        refetchOnReconnect: true,
        networkMode: 'always',
        retry: retryNetworkOnce,
        retryDelay: 0,
      },
      mutations: { retry: false, networkMode: 'always' },
    },
  });
}

/** The one query cache of the application; cleared whenever the user or the branch changes. */
export const queryClient = createQueryClient();
