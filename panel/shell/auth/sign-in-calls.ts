import { apiClient } from '../api';
import type { Id, SignInAnswer } from '../session';

export interface LoginBody {
  email: string;
  password: string;
}

export const signInCalls = {
  login: (body: LoginBody) =>
    apiClient.post<SignInAnswer>('/auth/login', body, { skipAuth: true }).then((r) => r.data),
  googleLogin: (idToken: string) =>
    apiClient
      .post<SignInAnswer>('/auth/google/login', { id_token: idToken }, { skipAuth: true })
      .then((r) => r.data),
  twoFactor: (id: Id, code: string) =>
    apiClient.post<SignInAnswer>('/auth/two-factor', { id, code }, { skipAuth: true }).then((r) => r.data),
  forgotPassword: (email: string) =>
    apiClient
      .post<{ email?: unknown }>('/auth/forgot-password', { email }, { skipAuth: true })
      .then((r) => r.data),
  resetPassword: (body: { email: string; token: string; password: string }) =>
    apiClient.post('/auth/reset-password', body, { skipAuth: true }).then(() => undefined),
  phoneCode: (contactPhone: string) =>
    apiClient
      .post<{ resend_after?: unknown }>(
        '/company/register/phone-code',
        { contact_phone: contactPhone },
        { skipAuth: true },
      )
      .then((r) => r.data),
  createCompany: (body: Record<string, unknown>) =>
    apiClient.post<SignInAnswer>('/company/create', body, { skipAuth: true }).then((r) => r.data),
};
