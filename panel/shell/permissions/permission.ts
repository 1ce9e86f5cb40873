/**
 * Who may see a page, a menu entry or a button. Absent means any signed-in
 * user; a single id must be held; `anyOf` needs one of the ids, `allOf` all.
 */
export type PermissionRequirement =
  string | { anyOf: readonly string[] } | { allOf: readonly string[] } | null | undefined;

export type PermissionSet = ReadonlySet<string>;

/** Tests a requirement against the user's permission ids; never throws. */
export function isAllowed(permissions: PermissionSet, requirement: PermissionRequirement): boolean {
  if (requirement === null || requirement === undefined) return true;
  if (typeof requirement === 'string') return permissions.has(requirement);
  if ('anyOf' in requirement) return requirement.anyOf.some((id) => permissions.has(id));
  if ('allOf' in requirement) return requirement.allOf.every((id) => permissions.has(id));
  return false;
}

/** A stable text for a permission set, used to memoise work that depends only on it. */
export function permissionSetKey(permissions: PermissionSet): string {
  return [...permissions].sort().join(' ');
}
