/** Cache keys of the users module; every query and invalidation takes them from here. */
export const userKeys = {
  all: ['users'] as const,
  roles: (companyId: unknown) => ['users', 'roles', companyId] as const,
  catalogue: () => ['users', 'catalogue'] as const,
  /** The namespace of the paged users list (see listQueryOptions). */
  listNamespace: 'users',
};
