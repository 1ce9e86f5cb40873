// The sign-in area's own chunk: a signed-in start never fetches its forms and their validation.
export { AuthLayout } from './auth-layout';
export { LoginPage } from './login-page';
export { ForgotPasswordPage } from './forgot-password-page';
export { TwoFactorPage } from './two-factor-page';
