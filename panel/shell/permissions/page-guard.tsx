import type { ReactNode } from 'react';
import type { PermissionRequirement } from './permission';
import { usePermission } from './use-permission';
import { ForbiddenCard } from './forbidden-card';

/** Shows the forbidden card instead of the page when the requirement fails. */
export function PageGuard({
  permission,
  children,
}: {
  permission: PermissionRequirement;
  children: ReactNode;
}) {
  return usePermission(permission) ? <>{children}</> : <ForbiddenCard />;
}
