import { useState, type ReactNode } from 'react';
import type { DefaultValues, FieldValues, UseFormReturn } from 'react-hook-form';
import type { RowData } from '@tanstack/react-table';
import type { z } from 'zod';
import type { Page } from '@shell/api';
import { FormDialog, useConfirm, type FormDialogSize, type FormSubmission } from '@shell/dialogs';
import { ExcelButton, type WorkbookDefinition } from '@shell/export';
import { FilterBar } from '@shell/filters';
import { PageHeader } from '@shell/frame';
import type { ListParams } from '@shell/lists';
import { usePermission, type PermissionRequirement } from '@shell/permissions';
import { DataTable, type DataTableProps, type RowAction, type TableColumn } from '@shell/table';
import { Button } from '@shell/ui';

/** The parts of a list query the page reads; a `useQuery` result fits as it is. */
export interface ListPageQuery<T> {
  data: Page<T> | readonly T[] | undefined;
  isLoading: boolean;
  isFetching: boolean;
  error: unknown;
  refetch: () => unknown;
}

/** What the edit and delete row actions share: their label, who may use them and on which rows. */
interface ActionGate<T> {
  label?: string;
  permission?: PermissionRequirement;
  hidden?: boolean | ((row: T) => boolean);
  disabled?: boolean | ((row: T) => boolean);
}

export interface ListPageForm<T, V extends FieldValues> {
  schema: z.ZodType<V, any>; // eslint-disable-line @typescript-eslint/no-explicit-any
  /** The values of an empty create form. */
  empty: DefaultValues<V>;
  /** The values the edit form opens with. */
  fromRow: (row: T) => DefaultValues<V>;
  title: { create: ReactNode; edit: ReactNode };
  success: { create: string; edit: string };
  size?: FormDialogSize;
  /** The fields; `row` is the record being edited, absent while creating. */
  fields: (form: UseFormReturn<V>, row: T | undefined) => ReactNode;
}

export interface ListPageCreate<V extends FieldValues> {
  /** The header button; "Oluştur" unless named. */
  label?: string;
  /** The dialog's submit button; the header button's text unless named. */
  submitLabel?: string;
  permission?: PermissionRequirement;
  run: (values: V) => Promise<unknown>;
}

export interface ListPageEdit<T, V extends FieldValues> extends ActionGate<T> {
  /** The dialog's submit button; the row action's label ("Güncelle") unless named. */
  submitLabel?: string;
  /** `changed` names the fields the user touched, for services that want only those sent again. */
  run: (values: V, row: T, submitted: FormSubmission<V>) => Promise<unknown>;
}

export interface ListPageRemove<T> extends ActionGate<T> {
  title: ReactNode;
  message: (row: T) => ReactNode;
  success: string;
  run: (row: T) => Promise<unknown>;
}

export interface ListPageProps<T extends RowData, V extends FieldValues = FieldValues> {
  title: string;
  /** The table's accessible name; the title unless given. */
  tableLabel?: string;
  /** "12 kayıt": the word the footer counts rows with. */
  noun?: string;
  columns: readonly TableColumn<T>[];
  query: ListPageQuery<T>;
  // The page reads only the shared keys of any list.
  list?: ListParams<any>; // eslint-disable-line @typescript-eslint/no-explicit-any
  /** The filter items (`FilterItem`s); the bar with its buttons is added around them. */
  filters?: ReactNode;
  /** An Excel button beside the filters, over the rows on screen. */
  excel?: { label?: string; workbook: (rows: readonly T[]) => WorkbookDefinition };
  form?: ListPageForm<T, V>;
  create?: ListPageCreate<V>;
  edit?: ListPageEdit<T, V>;
  remove?: ListPageRemove<T>;
  /** Further row actions, shown between edit and delete. */
  rowActions?: readonly RowAction<T>[];
  /** Further buttons in the page header, before the create button. */
  headerActions?: ReactNode;
  /** Anything else the table takes (row ids, layout, row clicks). */
  table?: Omit<
    DataTableProps<T>,
    'columns' | 'data' | 'list' | 'isLoading' | 'isFetching' | 'error' | 'onRetry' | 'rowActions' | 'filters'
  >;
}

type Editing<T> = { row: T } | 'new' | null;

function rowsOf<T>(data: ListPageQuery<T>['data']): readonly T[] {
  if (!data) return [];
  return Array.isArray(data) ? (data as readonly T[]) : (data as Page<T>).results;
}

/**
 * A catalogue page: header with its create button, filters, the table with edit and delete on each row,
 * the create/edit dialog and the delete confirmation. Every action checks its permission; success is a
 * toast, a refused call keeps the dialog open with the service's message toasted by the query cache.
 */
export function ListPage<T extends RowData, V extends FieldValues = FieldValues>(props: ListPageProps<T, V>) {
  const { form, create, edit, remove, list, query } = props;
  const confirm = useConfirm();
  const canCreate = usePermission(create?.permission);
  const [editing, setEditing] = useState<Editing<T>>(null);
  const loaded = editing !== null && editing !== 'new' ? editing.row : undefined;
  const refetch = () => void query.refetch();

  const actions: RowAction<T>[] = [];
  if (edit && form) {
    actions.push({
      key: 'edit',
      label: edit.label ?? 'Güncelle',
      permission: edit.permission,
      hidden: edit.hidden,
      disabled: edit.disabled,
      onSelect: (row) => setEditing({ row }),
    });
  }
  actions.push(...(props.rowActions ?? []));
  if (remove) {
    actions.push({
      key: 'delete',
      label: remove.label ?? 'Sil',
      tone: 'destructive',
      permission: remove.permission,
      hidden: remove.hidden,
      disabled: remove.disabled,
      onSelect: (row) =>
        void confirm({
          title: remove.title,
          message: remove.message(row),
          confirmLabel: remove.label ?? 'Sil',
          tone: 'destructive',
          successMessage: remove.success,
          onConfirm: () => remove.run(row),
        }),
    });
  }

  const createLabel = create?.label ?? 'Oluştur';
  const headerActions =
    props.headerActions || (create && form && canCreate) ? (
      <>
        {props.headerActions}
        {create && form && canCreate ? (
          <Button onClick={() => setEditing('new')}>{createLabel}</Button>
        ) : null}
      </>
    ) : null;

  const filters =
    list && (props.filters || props.excel) ? (
      <FilterBar
        list={list}
        onRefetch={refetch}
        busy={query.isFetching}
        actions={
          props.excel ? (
            <ExcelButton
              definition={() => props.excel!.workbook(rowsOf(query.data))}
              label={props.excel.label ?? 'Excel İndir'}
            />
          ) : null
        }
      >
        {props.filters}
      </FilterBar>
    ) : null;

  return (
    <div className="flex flex-col gap-4">
      <PageHeader title={props.title} actions={headerActions} />
      <DataTable<T>
        label={props.tableLabel ?? props.title}
        noun={props.noun}
        {...props.table}
        columns={props.columns}
        data={query.data}
        list={list}
        isLoading={query.isLoading}
        isFetching={query.isFetching}
        error={query.error}
        onRetry={refetch}
        rowActions={actions.length > 0 ? actions : undefined}
        filters={filters}
      />
      {form ? (
        <FormDialog<V>
          open={editing !== null}
          onOpenChange={(open) => {
            if (!open) setEditing(null);
          }}
          title={loaded ? form.title.edit : form.title.create}
          submitLabel={loaded ? (edit?.submitLabel ?? edit?.label ?? 'Güncelle') : (create?.submitLabel ?? createLabel)}
          size={form.size}
          schema={form.schema}
          defaultValues={loaded ? form.fromRow(loaded) : form.empty}
          successMessage={loaded ? form.success.edit : form.success.create}
          onSubmit={(values, submitted) => {
            if (loaded) return edit!.run(values, loaded, submitted);
            return create!.run(values);
          }}
        >
          {(controls) => form.fields(controls, loaded)}
        </FormDialog>
      ) : null}
    </div>
  );
}
