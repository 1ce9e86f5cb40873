/** Cache keys of the periods module; the period lookups of the other pages refresh with them. */
export const periodKeys = {
  list: (companyId: unknown) => ['periods', 'list', companyId] as const,
};
