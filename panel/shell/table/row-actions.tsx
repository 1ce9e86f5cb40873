import type { ReactNode } from 'react';
import {
  isAllowed,
  usePermissionSet,
  type PermissionRequirement,
  type PermissionSet,
} from '@shell/permissions';
import {
  Button,
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuSeparator,
  DropdownMenuTrigger,
  IconButton,
  Tooltip,
  cn,
} from '@shell/ui';
import { headerWidth } from './widths';

export interface RowAction<T> {
  key: string;
  label: string;
  icon?: ReactNode;
  tone?: 'destructive';
  permission?: PermissionRequirement;
  hidden?: boolean | ((row: T) => boolean);
  disabled?: boolean | ((row: T) => boolean);
  onSelect: (row: T) => void;
  /** Opens from the row's "İşlemler" menu even where it and one other would fit side by side. */
  menu?: boolean;
}

export type RowActions<T> = readonly RowAction<T>[] | ((row: T) => readonly RowAction<T>[]);

const flag = <T,>(value: boolean | ((row: T) => boolean) | undefined, row: T) =>
  typeof value === 'function' ? value(row) : Boolean(value);

/** The actions a row offers to this user: hidden ones and those the permissions refuse are dropped. */
export function visibleActions<T>(
  actions: RowActions<T>,
  row: T,
  permissions: PermissionSet,
): RowAction<T>[] {
  const list = typeof actions === 'function' ? actions(row) : actions;
  return list.filter((action) => !flag(action.hidden, row) && isAllowed(permissions, action.permission));
}

export function RowActionsCell<T>({
  actions,
  row,
  disabled,
}: {
  actions: RowActions<T>;
  row: T;
  disabled?: boolean;
}) {
  const permissions = usePermissionSet();
  const shown = visibleActions(actions, row, permissions);
  if (shown.length === 0) return null;
  // Clicks inside the actions cell never reach the row's own click.
  const stop = (event: { stopPropagation(): void }) => event.stopPropagation();

  if (showsInline(shown)) {
    return (
      <div className="flex items-center justify-end gap-1" onClick={stop} onKeyDown={stop}>
        {shown.map((action) => {
          const destructive = action.tone === 'destructive';
          const off = disabled || flag(action.disabled, row);
          return action.icon ? (
            <Tooltip key={action.key} content={action.label}>
              <IconButton
                label={action.label}
                size="sm"
                disabled={off}
                className={cn(destructive && 'text-red-600 hover:text-red-700')}
                onClick={() => action.onSelect(row)}
              >
                {action.icon}
              </IconButton>
            </Tooltip>
          ) : (
            <Button
              key={action.key}
              size="sm"
              variant={destructive ? 'danger' : 'outline'}
              disabled={off}
              onClick={() => action.onSelect(row)}
            >
              {action.label}
            </Button>
          );
        })}
      </div>
    );
  }

  const firstDestructive = shown.findIndex((action) => action.tone === 'destructive');
  return (
    <div className="flex justify-end" onClick={stop} onKeyDown={stop}>
      <DropdownMenu>
        <DropdownMenuTrigger asChild>
          <Button size="sm" variant="outline" disabled={disabled} aria-label="İşlemler">
            İşlemler
          </Button>
        </DropdownMenuTrigger>
        <DropdownMenuContent align="end">
          {shown.map((action, index) => (
            <span key={action.key} className="contents">
              {index === firstDestructive && index > 0 ? <DropdownMenuSeparator /> : null}
              <DropdownMenuItem
                destructive={action.tone === 'destructive'}
                disabled={flag(action.disabled, row)}
                onSelect={() => action.onSelect(row)}
              >
                {action.icon}
                {action.label}
              </DropdownMenuItem>
            </span>
          ))}
        </DropdownMenuContent>
      </DropdownMenu>
    </div>
  );
}

// A small button's label is 12 px type; the header estimate is for 14 px.
const labelWidth = (label: string) => Math.ceil(((headerWidth(label) - 36) * 12) / 14);
const BUTTON_PADDING = 26; // px-3 on both sides and the border
const ICON_BUTTON = 28;
const BUTTON_GAP = 4;

/** Buttons side by side would be wider than this: they share the "İşlemler" menu instead. */
const INLINE_MAX = 240;

const buttonWidth = <T,>(action: RowAction<T>) =>
  action.icon ? ICON_BUTTON : labelWidth(action.label) + BUTTON_PADDING;

const inlineWidth = <T,>(shown: readonly RowAction<T>[]) =>
  shown.reduce((sum, action) => sum + buttonWidth(action), 0) + BUTTON_GAP * (shown.length - 1);

/**
 * One or two actions show as buttons in the row, unless their labels make them wide (a long "Şifre Belirleme
 * Bağlantısı Gönder" beside "Güncelle") or one of them asks for the menu; more, or wider, open from one menu.
 */
function showsInline<T>(shown: readonly RowAction<T>[]): boolean {
  return shown.length <= 2 && !shown.some((action) => action.menu) && inlineWidth(shown) <= INLINE_MAX;
}

/**
 * The width the actions cell needs for the widest set of actions on the rows shown, so that its buttons
 * never spill over the columns beside it (the pinned cell would cover them and show them through).
 */
export function actionsCellWidth<T>(
  actions: RowActions<T>,
  rows: readonly T[],
  permissions: PermissionSet,
  cellPadding: number,
): number {
  let widest = 0;
  const sets = rows.map((row) => visibleActions(actions, row, permissions));
  for (const shown of sets) {
    const width =
      shown.length === 0
        ? 0
        : showsInline(shown)
          ? inlineWidth(shown)
          : labelWidth('İşlemler') + BUTTON_PADDING;
    widest = Math.max(widest, width);
  }
  return widest + cellPadding;
}
