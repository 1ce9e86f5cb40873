export { FormDialog, type FormDialogProps, type FormDialogSize } from './form-dialog';
export { ConfirmDialogProvider, useConfirm, type Confirm, type ConfirmOptions } from './confirm-dialog';
