import { useQuery } from '@tanstack/react-query';
import { useMemo, useState } from 'react';
import { toast } from '@shell/api';
import { FilterBar, FilterItem } from '@shell/filters';
import { usePermission } from '@shell/permissions';
import { useCompanyScope } from '@shell/session';
import { column, DataTable, type RowAction, type TableColumn } from '@shell/table';
import { Button, DateField, Input } from '@shell/ui';
import {
  DRAFT,
  invoicesQuery,
  openDocument,
  rowDocument,
  SIGNED,
  type DocumentAction,
  type InvoiceRow,
  type ListFilters,
  type PortalCredentials,
} from '../api/earchive-calls';
import { matchesBuyer } from '../api/invoice-draft';
import { portalDay, turkeyDay } from './archive-dates';
import { NativeSelect } from './native-select';

export type ListKind = 'issued' | 'received';

const STATUSES = [
  ['all', 'Tümü'],
  ['1', 'İmzalı'],
  ['0', 'Taslak (İmzalanmamış)'],
] as const;

function columnsOf(kind: ListKind): TableColumn<InvoiceRow>[] {
  return [
    column.text<InvoiceRow>('documentNumber', 'Doküman No.'),
    column.text<InvoiceRow>('taxOrIdentityNumber', 'Vergi No.'),
    kind === 'issued'
      ? column.text<InvoiceRow>('titleOrFullName', 'Kurum/Şahıs')
      : column.text<InvoiceRow>('buyerTitleOrFullName', 'Kurum'),
    column.text<InvoiceRow>('documentDate', 'Tarihi'),
    column.text<InvoiceRow>('documentType', 'Tipi'),
    column.text<InvoiceRow>('approvalStatus', 'Durumu'),
  ];
}

/** One of the e-archive lists: filters, the document actions and, on the issued list, sign and delete. */
export function InvoiceList({
  kind,
  credentials,
  smsBusy,
  onSign,
  onRemove,
}: {
  kind: ListKind;
  credentials: PortalCredentials;
  smsBusy: boolean;
  onSign: (rows: InvoiceRow[], multiple: boolean, clear?: () => void) => void;
  onRemove: (row: InvoiceRow) => void;
}) {
  const { companyId } = useCompanyScope();
  const initial = {
    start: turkeyDay(0, -1),
    end: turkeyDay(1),
    status: 'all' as ListFilters['approvalStatus'],
  };
  const [draft, setDraft] = useState(initial);
  const [applied, setApplied] = useState(initial);
  const [search, setSearch] = useState('');
  const [ticked, setTicked] = useState<InvoiceRow[]>([]);
  const mayEdit = usePermission('ROLE_FINANCE_PAYMENT_GIB_EDIT');
  const filters: ListFilters = {
    startDate: portalDay(applied.start),
    endDate: portalDay(applied.end),
    approvalStatus: applied.status,
  };
  const query = useQuery(invoicesQuery(companyId, kind, filters, credentials));
  const rows = useMemo(
    () => (query.data ?? []).filter((row) => kind === 'received' || matchesBuyer(row, search)),
    [query.data, search, kind],
  );
  const [busy, setBusy] = useState<string | null>(null);

  const documentAction = (key: DocumentAction, label: string): RowAction<InvoiceRow> => ({
    key,
    label,
    disabled: (row) => busy === row.uuid,
    onSelect: (row) => {
      setBusy(row.uuid);
      openDocument(
        companyId,
        key,
        rowDocument(row),
        row.documentNumber ? `Fatura ${row.documentNumber}` : undefined,
      )
        .catch(() => undefined)
        .finally(() => setBusy(null));
    },
  });
  const actions: RowAction<InvoiceRow>[] = [
    documentAction('link', kind === 'issued' ? 'URL' : 'URL İndir'),
    documentAction('xml', 'XML'),
    documentAction('zip', 'ZIP'),
    documentAction('html', 'HTML'),
  ];
  if (kind === 'issued')
    actions.push(
      {
        key: 'sign',
        label: 'İmzala',
        permission: 'ROLE_FINANCE_PAYMENT_GIB_EDIT',
        hidden: (row) => row.approvalStatus !== DRAFT,
        disabled: smsBusy,
        onSelect: (row) => onSign([row], false),
      },
      {
        key: 'cancel',
        label: 'İptal Et',
        tone: 'destructive',
        permission: 'ROLE_FINANCE_PAYMENT_GIB_DELETE',
        hidden: (row) => row.approvalStatus !== SIGNED,
        onSelect: onRemove,
      },
      {
        key: 'delete',
        label: 'Taslağı Sil',
        tone: 'destructive',
        permission: 'ROLE_FINANCE_PAYMENT_GIB_DELETE',
        hidden: (row) => row.approvalStatus !== DRAFT,
        onSelect: onRemove,
      },
    );
  const ticking =
    kind === 'issued' && applied.status !== '1' && rows.some((row) => row.approvalStatus === DRAFT);

  return (
    <DataTable<InvoiceRow>
      columns={columnsOf(kind)}
      data={rows}
      isLoading={query.isLoading}
      isFetching={query.isFetching}
      error={query.error}
      onRetry={() => void query.refetch()}
      noun="fatura"
      pageSizes={false}
      rowId={(row) => row.uuid}
      label={kind === 'issued' ? 'Oluşturulan Faturalar' : 'Kurum Adına Düzenlenen Faturalar'}
      filters={
        <FilterBar
          list={{
            apply: () => {
              const changed = JSON.stringify(draft) !== JSON.stringify(applied);
              setApplied(draft);
              return changed;
            },
            reset: () => {
              setDraft(initial);
              setApplied(initial);
              setSearch('');
            },
            page: 1,
          }}
          onRefetch={() => void query.refetch()}
        >
          <FilterItem label="Başlangıç Tarihi:" htmlFor={`${kind}-start`}>
            <DateField
              id={`${kind}-start`}
              value={draft.start}
              onValueChange={(start) => setDraft({ ...draft, start })}
            />
          </FilterItem>
          <FilterItem label="Bitiş Tarihi:" htmlFor={`${kind}-end`}>
            <DateField
              id={`${kind}-end`}
              value={draft.end}
              onValueChange={(end) => setDraft({ ...draft, end })}
            />
          </FilterItem>
          <FilterItem label="Fatura Durumu:" htmlFor={`${kind}-status`}>
            <NativeSelect
              id={`${kind}-status`}
              value={draft.status}
              onChange={(e) =>
                setDraft({ ...draft, status: e.target.value as ListFilters['approvalStatus'] })
              }
            >
              {STATUSES.map(([value, label]) => (
                <option key={value} value={value}>
                  {label}
                </option>
              ))}
            </NativeSelect>
          </FilterItem>
          {kind === 'issued' ? (
            <FilterItem label="Kurum/Şahıs Ara:" htmlFor="issued-search">
              <Input
                id="issued-search"
                placeholder="Kurum veya şahıs adı..."
                value={search}
                onChange={(e) => setSearch(e.target.value)}
              />
            </FilterItem>
          ) : null}
        </FilterBar>
      }
      rowActions={actions}
      selection={
        ticking && mayEdit
          ? {
              selected: ticked,
              onChange: setTicked,
              isSelectable: (row) => row.approvalStatus === DRAFT,
              noun: 'fatura',
              actions: (selected, clear) => (
                <Button
                  size="sm"
                  disabled={smsBusy}
                  onClick={() => {
                    if (selected.length === 0) {
                      toast.error('Lütfen en az bir fatura seçin.');
                      return;
                    }
                    onSign([...selected], true, clear);
                  }}
                >
                  Seçilenleri İmzala ({selected.length})
                </Button>
              ),
            }
          : undefined
      }
    />
  );
}
