export { GlobalSearch, SearchTrigger, SEARCH_DEBOUNCE_MS } from './global-search';
export { globalSearch, isEditableTarget, useGlobalSearchOpen } from './search-store';
export {
  searchPages,
  searchVideos,
  serviceGroups,
  turkishLower,
  MIN_QUERY_LENGTH,
  type SearchHit,
} from './search-local';
