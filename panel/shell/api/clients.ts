import axios, { AxiosHeaders, type AxiosInstance, type InternalAxiosRequestConfig } from 'axios';
import { getSettings } from '../settings';
import { toApiError } from './api-error';
import { encodeQuery, type QueryParams } from './encode-query';
import { sessionBridge } from './session-bridge';

declare module 'axios' {
  interface AxiosRequestConfig {
    /** Sent without `Authorization`; a 401 on it never ends the session. */
    skipAuth?: boolean;
  }
}

const paramsSerializer = {
  serialize: (params: Record<string, unknown>) => encodeQuery(params as QueryParams),
};

function bearerOf(config: InternalAxiosRequestConfig | undefined): string | null {
  const header = config?.headers?.get?.('Authorization') ?? config?.headers?.Authorization;
  if (typeof header !== 'string' || !header.startsWith('Bearer ')) return null;
  return header.slice('Bearer '.length);
}

/** Attaches the session's token and turns every failure into an `ApiError`, ending the session on a 401. */
export function installSessionInterceptors(client: AxiosInstance, baseUrl: () => string): void {
  client.interceptors.request.use((config) => {
    config.baseURL = baseUrl();
    config.headers = AxiosHeaders.from(config.headers);
    const token = sessionBridge().accessToken();
    if (config.skipAuth) config.headers.delete('Authorization');
    else if (token) config.headers.set('Authorization', `Bearer ${token}`);
    return config;
  });
  client.interceptors.response.use(undefined, async (failure: unknown) => {
    const error = await toApiError(failure);
    const config = (failure as { config?: InternalAxiosRequestConfig }).config;
    if (error.kind === 'unauthorized' && !config?.skipAuth) {
      const carried = bearerOf(config);
      const current = sessionBridge().accessToken();
      if (carried !== null && current !== null && carried === current) sessionBridge().onTokenRejected(error);
    }
    throw error;
  });
}

export function createServiceClient(baseUrl: () => string): AxiosInstance {
  const client = axios.create({ allowAbsoluteUrls: false, paramsSerializer });
  installSessionInterceptors(client, baseUrl);
  return client;
}

/** The main API; paths join the `API_URL` setting, read again at every request. */
export const apiClient = createServiceClient(() => getSettings().apiUrl);

/** The OMR API, with the same token and error handling as the main API. */
export const omrClient = createServiceClient(() => getSettings().omrApiUrl);

/** Devices on the institution's network, by absolute address: no token, no session handling. */
export const lanClient = axios.create({ paramsSerializer });
