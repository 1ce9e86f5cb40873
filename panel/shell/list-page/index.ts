export {
  ListPage,
  type ListPageCreate,
  type ListPageEdit,
  type ListPageForm,
  type ListPageProps,
  type ListPageQuery,
  type ListPageRemove,
} from './list-page';
