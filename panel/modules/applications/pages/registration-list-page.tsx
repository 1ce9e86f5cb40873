import { useEffect, useState } from 'react';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useLocation, useNavigate } from 'react-router';
import { useConfirm } from '@shell/dialogs';
import { FilterBar, FilterItem } from '@shell/filters';
import { PageHeader } from '@shell/frame';
import { useListParams } from '@shell/lists';
import { usePermission } from '@shell/permissions';
import { useCompanyScope } from '@shell/session';
import { DataTable, column, type RowAction, type TableColumn } from '@shell/table';
import { toast } from '@shell/api';
import { Button, Input, Tabs, TabsList, TabsTrigger, useTabPanels, DateField } from '@shell/ui';
import { lookupOptions } from '../api/lookups-query';
import { deleteQuestion, deleteSuccess, useDeleteRegistration } from '../api/registration-delete-mutation';
import { exportRegistrations } from '../api/registration-export';
import { readTab, switchTabSearch } from '../api/registration-tabs';
import { REGISTRATION_TABS, type Registration, type RegistrationState } from '../api/registration-types';
import { registrationsQueryOptions } from '../api/registrations-query';
import { BranchPicker, ClassPicker, PeriodPicker } from '@shell/class-choice';
import { DefiniteRegistrationSheet } from '../components/definite-registration-sheet';
import { PreRegistrationSheet } from '../components/pre-registration-sheet';

interface RegistrationFilters extends Record<string, unknown> {
  page: number;
  limit: number;
  name: string;
  identity: string;
  classes: number | '' | undefined;
  classes_branch: number | '' | undefined;
  phone: string;
  registration_date: string;
  active_period: number | '' | undefined;
}

const DEFAULTS: RegistrationFilters = {
  page: 1,
  limit: 10,
  name: '',
  identity: '',
  classes: undefined,
  classes_branch: undefined,
  phone: '',
  registration_date: '',
  active_period: undefined,
};

const PAGE_SIZES = [5, 10, 20, 50, 100, 200, 500, 1000] as const;

/**
 * The columns every tab shows, then the tab's own. The student number, e-mail and birth date are in the
 * column chooser, so that the list fits a 1280-pixel window without scrolling sideways.
 */
export function registrationColumns(tab: RegistrationState): TableColumn<Registration>[] {
  const common = [
    column.text<Registration>('id', 'Öğrenci No', { width: 110, optional: 'hidden' }),
    column.text<Registration>('identity', 'T.C. Kimlik Numarası', { width: 170 }),
    column.text<Registration>('name_lastname', 'Adı Soyadı'),
    column.text<Registration>('email', 'Email', { width: 220, optional: 'hidden' }),
    column.date<Registration>('date_of_birth', 'Doğum Tarihi', {
      format: 'dateLong',
      width: 150,
      optional: 'hidden',
    }),
    // "(555) 675-8041" needs no more, and the period and registration date then fit beside it at 1280 px.
    column.phone<Registration>('phone', 'Telefon', { minWidth: 140 }),
  ];
  const className = column.text<Registration>('classes', 'Sınıfı', {
    value: (row) => row.classes?.name,
    width: 120,
  });
  const registered = column.date<Registration>('created_at', 'Kayıt Tarihi', {
    format: 'dateLong',
    width: 150,
  });
  if (tab === 'certain') {
    return [
      ...common,
      className,
      column.text<Registration>('period', 'Dönem', {
        value: (row) => row.period?.name,
        width: 170,
        minWidth: 120,
      }),
      registered,
    ];
  }
  if (tab === 'deleted') {
    return [
      ...common,
      column.phone<Registration>('parent_phone', 'Veli Telefon', { empty: '-' }),
      className,
      registered,
    ];
  }
  return [...common, className, registered];
}

function RegistrationList({
  tab,
  onConvert,
}: {
  tab: RegistrationState;
  onConvert: (row: Registration) => void;
}) {
  const { companyId } = useCompanyScope();
  const navigate = useNavigate();
  const confirm = useConfirm();
  const remove = useDeleteRegistration();
  const [exporting, setExporting] = useState(false);
  const list = useListParams<RegistrationFilters>({ defaults: DEFAULTS, urlSync: true, urlMode: 'push' });
  const query = useQuery(registrationsQueryOptions(tab, companyId, list.applied));

  const askDelete = (row: Registration) =>
    void confirm({
      title: 'Kayıt Sil',
      message: deleteQuestion(row),
      confirmLabel: 'Sil',
      tone: 'destructive',
      successMessage: deleteSuccess(row),
      onConfirm: () => remove.mutateAsync(row),
    });

  const actions: RowAction<Registration>[] =
    tab === 'certain'
      ? [
          {
            key: 'detail',
            label: 'Detay',
            onSelect: (row) => void navigate(`/applications/registration/detail/${row.id}`),
          },
          {
            key: 'delete',
            label: 'Sil',
            tone: 'destructive',
            permission: 'ROLE_APPLICATIONS_DELETE',
            onSelect: askDelete,
          },
        ]
      : tab === 'pre'
        ? [
            { key: 'convert', label: 'Kesin Kayıt', onSelect: onConvert },
            {
              key: 'delete',
              label: 'Sil',
              tone: 'destructive',
              permission: 'ROLE_APPLICATIONS_DELETE',
              onSelect: askDelete,
            },
          ]
        : [];

  const runExport = async () => {
    setExporting(true);
    try {
      await exportRegistrations(tab, list.applied ?? DEFAULTS, companyId);
      toast.success('Excel başarıyla indirildi.');
    } catch {
      // The failure has been shown as a toast.
    } finally {
      setExporting(false);
    }
  };

  const draft = list.draft;
  return (
    <DataTable<Registration>
      label="Kayıt Başvuruları"
      columns={registrationColumns(tab)}
      columnsKey={`registrations.${tab}`}
      layout={{ foldColumns: true }}
      data={query.data}
      list={list}
      isLoading={query.isLoading}
      isFetching={query.isFetching}
      error={query.error}
      onRetry={() => void query.refetch()}
      noun="kayıt"
      pageSizes={PAGE_SIZES}
      rowActions={actions.length ? actions : undefined}
      toolbar={
        tab !== 'deleted' ? (
          <Button variant="outline" loading={exporting} onClick={() => void runExport()}>
            Excel İndir
          </Button>
        ) : undefined
      }
      filters={
        <FilterBar list={list} onRefetch={() => void query.refetch()} busy={query.isFetching}>
          <FilterItem label="Adı Soyadı:" htmlFor="registration-name">
            <Input
              id="registration-name"
              value={draft.name}
              onChange={(e) => list.set('name', e.target.value)}
            />
          </FilterItem>
          <FilterItem label="T.C. Kimlik:" htmlFor="registration-identity">
            <Input
              id="registration-identity"
              inputMode="numeric"
              value={draft.identity}
              onChange={(e) => list.set('identity', e.target.value)}
            />
          </FilterItem>
          <FilterItem label="Sınıf:" htmlFor="registration-class">
            <ClassPicker
              id="registration-class"
              withDash
              value={draft.classes}
              onValueChange={(value) => list.set('classes', value)}
            />
          </FilterItem>
          <FilterItem label="Şube:" htmlFor="registration-branch">
            <BranchPicker
              id="registration-branch"
              withDash
              value={draft.classes_branch}
              onValueChange={(value) => list.set('classes_branch', value)}
            />
          </FilterItem>
          <FilterItem label="Telefon:" htmlFor="registration-phone">
            <Input
              id="registration-phone"
              type="tel"
              value={draft.phone}
              onChange={(e) => list.set('phone', e.target.value)}
            />
          </FilterItem>
          <FilterItem label="Kayıt Tarihi:" htmlFor="registration-date">
            <DateField
              id="registration-date"
              value={draft.registration_date}
              onValueChange={(value) => list.set('registration_date', value)}
            />
          </FilterItem>
          {tab === 'certain' ? (
            <FilterItem label="Dönem:" htmlFor="registration-period">
              <PeriodPicker
                id="registration-period"
                withDash
                value={draft.active_period}
                onValueChange={(value) => list.set('active_period', value)}
              />
            </FilterItem>
          ) : null}
        </FilterBar>
      }
    />
  );
}

/** The three registration lists, the pre-registration sheet and the definite-registration entry points. */
export default function RegistrationListPage() {
  const location = useLocation();
  const navigate = useNavigate();
  const { companyId } = useCompanyScope();
  const queryClient = useQueryClient();
  const canCreate = usePermission('ROLE_APPLICATIONS_CREATE');
  const [preOpen, setPreOpen] = useState(false);
  const [definite, setDefinite] = useState<{ mode: 'new' | 'convert'; record?: Registration } | null>(null);
  const tab = readTab(new URLSearchParams(location.search));

  useEffect(() => {
    // Warm the lookups the registration dialogs open with.
    void queryClient.prefetchQuery(lookupOptions('paymentMethods', companyId));
    void queryClient.prefetchQuery(lookupOptions('installments', companyId));
  }, [queryClient, companyId]);

  const tabPanels = useTabPanels();
  const switchTab = (next: string) => {
    const search = switchTabSearch(
      new URLSearchParams(location.search),
      next as RegistrationState,
    ).toString();
    void navigate({ pathname: location.pathname, search: search ? `?${search}` : '' });
  };

  return (
    <div className="flex flex-col gap-4">
      <PageHeader
        title="Kayıt Başvuruları"
        actions={
          canCreate ? (
            tab === 'pre' ? (
              <Button onClick={() => setPreOpen(true)}>Ön Kayıt Oluştur</Button>
            ) : (
              <Button onClick={() => setDefinite({ mode: 'new' })}>Kayıt Oluştur</Button>
            )
          ) : null
        }
        tabs={
          <Tabs value={tab} onValueChange={switchTab}>
            <TabsList aria-label="Kayıt durumu">
              {REGISTRATION_TABS.map((item) => (
                <TabsTrigger key={item.key} {...tabPanels.tab(item.key)}>
                  {item.name}
                </TabsTrigger>
              ))}
            </TabsList>
          </Tabs>
        }
      />
      <div {...tabPanels.panel(tab)}>
        <RegistrationList
          key={tab}
          tab={tab}
          onConvert={(record) => setDefinite({ mode: 'convert', record })}
        />
      </div>
      <PreRegistrationSheet open={preOpen} onOpenChange={setPreOpen} />
      {definite ? (
        <DefiniteRegistrationSheet
          open
          mode={definite.mode}
          record={definite.record}
          onOpenChange={(open) => {
            if (!open) setDefinite(null);
          }}
        />
      ) : null}
    </div>
  );
}
