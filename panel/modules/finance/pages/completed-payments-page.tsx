import { useQuery } from '@tanstack/react-query';
import { ListPage } from '@shell/list-page';
import { useListParams, type ListParams, type ListValues } from '@shell/lists';
import { useCompanyScope } from '@shell/session';
import { column, type TableColumn } from '@shell/table';
import { completedWorkbook } from '../api/payment-actions';
import { completedQuery, type CompletedRow } from '../api/payment-calls';
import { NumberFilter, PeriodFilter } from '../components/list-filters';

const defaults = {
  page: 1,
  limit: 10,
  active_period: '',
  min_fee: '',
  max_fee: '',
  min_payment_count: '',
  max_payment_count: '',
};

/** Students who have paid their whole registration fee, period by period. */
export default function CompletedPaymentsPage() {
  const { companyId } = useCompanyScope();
  const list = useListParams({ defaults, resetValues: defaults });
  const filters = list as unknown as ListParams<ListValues>;
  const query = useQuery(completedQuery(companyId, list.applied));
  const offset = (list.page - 1) * list.limit;
  const columns: TableColumn<CompletedRow>[] = [
    column.custom<CompletedRow>('order', 'Sıra', {
      width: 80,
      render: (_row, index) => String(offset + index + 1),
    }),
    column.text<CompletedRow>('name_lastname', 'Öğrenci'),
    column.custom<CompletedRow>('period', 'Dönem', { render: (row) => row.period?.name ?? '-' }),
    column.money<CompletedRow>('registration_fee', 'Kayıt Ücreti'),
    column.money<CompletedRow>('total_paid', 'Toplam Ödenen'),
    column.number<CompletedRow>('payment_count', 'Ödeme Sayısı'),
    column.date<CompletedRow>('last_payment_date', 'Son Ödeme Tarihi'),
  ];
  return (
    <ListPage<CompletedRow, Record<string, never>>
      title="Ödemesi Tamamlananlar"
      noun="kayıt"
      columns={columns}
      list={list}
      query={query}
      excel={{ label: 'Excel', workbook: completedWorkbook }}
      filters={
        <>
          <PeriodFilter list={filters} name="active_period" label="Dönem:" id="completed-period" />
          <NumberFilter list={filters} name="min_fee" label="Min. Kayıt Ücreti:" id="completed-min-fee" />
          <NumberFilter list={filters} name="max_fee" label="Max. Kayıt Ücreti:" id="completed-max-fee" />
          <NumberFilter
            list={filters}
            name="min_payment_count"
            label="Min. Ödeme Sayısı:"
            id="completed-min-count"
          />
          <NumberFilter
            list={filters}
            name="max_payment_count"
            label="Max. Ödeme Sayısı:"
            id="completed-max-count"
          />
        </>
      }
    />
  );
}
