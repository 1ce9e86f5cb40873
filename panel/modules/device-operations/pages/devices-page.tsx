import { useQuery } from '@tanstack/react-query';
import { useNavigate } from 'react-router';
import { PageHeader } from '@shell/frame';
import { useListParams } from '@shell/lists';
import { usePermission } from '@shell/permissions';
import { useCompanyScope } from '@shell/session';
import { DataTable, column, type RowAction, type TableColumn } from '@shell/table';
import { Button } from '@shell/ui';
import { devicesQuery, type DeviceRow } from '../api/devices';

interface DeviceFilters extends Record<string, unknown> {
  page: number;
  limit: number;
}

const COLUMNS: TableColumn<DeviceRow>[] = [
  column.text<DeviceRow>('product_number', 'Ürün Numarası', { value: (row) => row.product?.id, width: 140 }),
  column.text<DeviceRow>('product_name', 'Ürün Adı', { value: (row) => row.product?.purpose_of_usage }),
  column.text<DeviceRow>('serial', 'Seri Numarası', { value: (row) => row.product?.unique_key }),
  column.text<DeviceRow>('local_ip', 'İP Adresi', { width: 140 }),
  column.text<DeviceRow>('mdns_name', 'MDNS Adı'),
  column.date<DeviceRow>('created_at', 'Oluşturulma Tarihi', { value: (row) => row.product?.created_at }),
];

/** "Cihazlarım": the institution's card readers. */
export default function DevicesPage() {
  const { companyId } = useCompanyScope();
  const navigate = useNavigate();
  const canSeeCards = usePermission('ROLE_DEVICES_DEFINED_CARDS');
  const list = useListParams<DeviceFilters>({
    defaults: { page: 1, limit: 10 },
    apply: 'auto',
    urlSync: true,
  });
  const applied = list.applied ?? { page: 1, limit: 10 };
  const query = useQuery(devicesQuery(companyId, applied.page, applied.limit));

  const actions: RowAction<DeviceRow>[] = [
    {
      key: 'detail',
      label: 'Detaylar',
      permission: 'ROLE_DEVICES_EDIT',
      onSelect: (row) =>
        void navigate(
          `/device-operations/my-devices/${row.product_id}/${encodeURIComponent(row.product?.unique_key ?? '')}`,
          { state: { name: row.product?.purpose_of_usage ?? row.product?.name } },
        ),
    },
  ];

  return (
    <>
      <PageHeader
        actions={
          canSeeCards ? (
            <Button variant="outline" onClick={() => void navigate('/device-operations/cards')}>
              Tanımlı Kartlar
            </Button>
          ) : null
        }
      />
      <DataTable<DeviceRow>
        label="Cihazlarım"
        columns={COLUMNS}
        data={query.data}
        list={list}
        isLoading={query.isLoading}
        isFetching={query.isFetching}
        error={query.error}
        onRetry={() => void query.refetch()}
        noun="cihaz"
        rowId={(row) => String(row.product_id)}
        rowActions={actions}
      />
    </>
  );
}
