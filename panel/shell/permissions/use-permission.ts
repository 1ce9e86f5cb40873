import { isAllowed, type PermissionRequirement } from './permission';
import { usePermissionSet } from './session-link';

/** Whether the signed-in user passes the requirement; follows session changes. */
export function usePermission(requirement: PermissionRequirement): boolean {
  return isAllowed(usePermissionSet(), requirement);
}
