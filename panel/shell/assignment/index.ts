export {
  ClassBranchFields,
  NewDocumentsField,
  StoredDocumentsField,
  WallClockInput,
  documentsColumn,
  individualColumn,
} from './assignment-fields';
export { DocumentLinks } from './document-links';
