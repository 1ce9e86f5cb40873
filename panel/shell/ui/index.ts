export { cn } from './cn';
export { Button, buttonClasses, type ButtonProps, type ButtonSize, type ButtonVariant } from './button';
export { IconButton, type IconButtonProps } from './icon-button';
export { Input, type InputProps } from './input';
export { Textarea, type TextareaProps } from './textarea';
export { Label, type LabelProps } from './label';
export { Field, type FieldProps } from './field';
export { Card, CardContent, CardFooter, CardHeader, CardTitle } from './card';
export { Badge, type BadgeProps, type BadgeTone } from './badge';
export { Spinner, type SpinnerProps } from './spinner';
export {
  Dialog,
  DialogClose,
  DialogContent,
  DialogTrigger,
  type DialogContentProps,
  type DialogSize,
} from './dialog';
export { Sheet, SheetClose, SheetContent, SheetTrigger, type SheetContentProps } from './sheet';
export {
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuGroup,
  DropdownMenuItem,
  DropdownMenuLabel,
  DropdownMenuSeparator,
  DropdownMenuTrigger,
} from './dropdown-menu';
export { Tooltip, type TooltipProps } from './tooltip';
export { Tabs, TabsContent, TabsList, TabsTrigger, useTabPanels } from './tabs';
export { Alert, type AlertProps, type AlertTone } from './alert';
export { EmptyState, type EmptyStateProps } from './empty-state';
export { VisuallyHidden } from './visually-hidden';
export { CloseIcon } from './close-icon';
export { MoneyInput, type MoneyInputProps } from './money-input';
export { Switch, type SwitchProps } from './switch';
export {
  DateField,
  DateTimeField,
  FormDateField,
  FormTimeField,
  TimeField,
  type DateFieldProps,
  type TimeFieldProps,
  type DateTimeFieldProps,
  type FormDateFieldProps,
} from './date-field';
