import type { ReactNode } from 'react';
import type { PermissionRequirement } from './permission';
import { usePermission } from './use-permission';

export interface IfAllowedProps {
  permission: PermissionRequirement;
  fallback?: ReactNode;
  children: ReactNode;
}

/** Renders its content only for users who pass the requirement. */
export function IfAllowed({ permission, fallback = null, children }: IfAllowedProps) {
  return <>{usePermission(permission) ? children : fallback}</>;
}
