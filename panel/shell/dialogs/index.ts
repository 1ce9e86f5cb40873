export {
  FormDialog,
  changedFields,
  type FormDialogProps,
  type FormDialogSize,
  type FormSubmission,
} from './form-dialog';
export { ConfirmDialogProvider, useConfirm, type Confirm, type ConfirmOptions } from './confirm-dialog';
