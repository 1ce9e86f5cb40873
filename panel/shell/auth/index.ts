export { authRoutes, logoutRoute, preloadSignInArea, signInRoutes } from './auth-routes';
export { RequireAuth } from './require-auth';
export { SignInAreaGuard } from './sign-in-area-guard';
export { MaintenanceGate } from './maintenance-gate';
export { PasswordNotice } from './password-notice';
export { isSafeReturnPath } from './return-path';
