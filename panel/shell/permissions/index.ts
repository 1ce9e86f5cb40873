export { isAllowed, permissionSetKey, type PermissionRequirement, type PermissionSet } from './permission';
export { usePermission } from './use-permission';
export { IfAllowed, type IfAllowedProps } from './if-allowed';
export { PageGuard } from './page-guard';
export { ForbiddenCard } from './forbidden-card';
export { StatusCard } from './status-card';
export {
  getSessionSnapshot,
  signOut,
  switchBranch,
  usePermissionSet,
  useSessionSnapshot,
  type CompanyLike,
  type SessionSnapshot,
  type SessionUserLike,
} from './session-link';
