export { FilterBar, FilterItem, type FilterBarProps, type FilterItemProps } from './filter-bar';
export { SearchField, type SearchFieldProps } from './search-field';
