/** Shared parts of printable pages. Import from here, not from the platform's index, so they load with the page. */
export { printAreaPageStyle, type PrintPageOptions } from './page-style';
export { usePrintArea, type UsePrintAreaOptions } from './use-print-area';
export { PrintArea, type PrintAreaProps } from './print-area';
export { PrintHeader, type PrintHeaderProps } from './print-header';
export { PrintTitle } from './print-title';
export { PrintGrid, type PrintGridProps } from './print-grid';
export { PrintField, type PrintFieldProps } from './print-field';
export { PrintTable, type PrintTableColumn, type PrintTableProps } from './print-table';
export { PrintSection, type PrintSectionProps } from './print-section';
export {
  PrintSignatureBox,
  PrintSignatures,
  PrintStamp,
  type PrintSignatureBoxProps,
  type PrintSignatureEntry,
  type PrintSignatureMark,
  type PrintSignaturesProps,
} from './print-signatures';
export { useInstitutionPrintInfo, type InstitutionPrintInfo } from './institution';
