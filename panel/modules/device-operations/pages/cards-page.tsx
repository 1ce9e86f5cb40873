import { useState } from 'react';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useConfirm } from '@shell/dialogs';
import { FilterBar, FilterItem } from '@shell/filters';
import { PageHeader } from '@shell/frame';
import { useListParams } from '@shell/lists';
import { useCompanyScope } from '@shell/session';
import { DataTable, column, type RowAction, type TableColumn } from '@shell/table';
import { Tabs, TabsList, TabsTrigger, useTabPanels } from '@shell/ui';
import { LookupSelect } from '@modules/applications';
import {
  cardName,
  peopleQuery,
  cardsQuery,
  deleteCard,
  deviceKeys,
  type CardRecord,
  type PersonTab,
} from '../api/devices';

interface CardFilters extends Record<string, unknown> {
  page: number;
  limit: number;
  person: number | '' | undefined;
}

const DEFAULTS: CardFilters = { page: 1, limit: 10, person: '' };

const COLUMNS: TableColumn<CardRecord>[] = [
  column.text<CardRecord>('name', 'Adı Soyadı', { value: cardName }),
  column.text<CardRecord>('serial', 'Kart Seri Numarası', { value: (row) => row.card_info?.unique_key }),
  column.text<CardRecord>('card_type', 'Kart Tipi', { value: (row) => row.card_info?.purpose_of_usage }),
  column.dateTime<CardRecord>('created_at', 'Kart Tanımlama Tarihi'),
];

function CardList({ tab, companyId }: { tab: PersonTab; companyId: unknown }) {
  const confirm = useConfirm();
  const queryClient = useQueryClient();
  const list = useListParams<CardFilters>({ defaults: DEFAULTS });
  const applied = list.applied ?? DEFAULTS;
  const query = useQuery(
    cardsQuery(companyId, tab, { page: applied.page, limit: applied.limit, person: applied.person }),
  );
  const people = useQuery(peopleQuery(companyId, tab));

  const actions: RowAction<CardRecord>[] = [
    {
      key: 'delete',
      label: 'Sil',
      tone: 'destructive',
      onSelect: (row) =>
        void confirm({
          title: 'Tanımlı Kartı Sil',
          message: `${cardName(row)} kişisinin tanımlı kartını silmek istiyor musunuz?`,
          confirmLabel: 'Sil',
          tone: 'destructive',
          successMessage: 'Tanımlı kart başarıyla silindi.',
          onConfirm: async () => {
            await deleteCard(companyId, row.id);
            await queryClient.invalidateQueries({ queryKey: deviceKeys.cards });
          },
        }),
    },
  ];

  return (
    <DataTable<CardRecord>
      label="Tanımlı Kartlar"
      columns={COLUMNS}
      data={query.data}
      list={list}
      isLoading={query.isLoading}
      isFetching={query.isFetching}
      error={query.error}
      onRetry={() => void query.refetch()}
      noun="kart tanımlı"
      rowId={(row) => String(row.id)}
      rowActions={actions}
      filters={
        <FilterBar list={list} onRefetch={() => void query.refetch()} busy={query.isFetching}>
          <FilterItem label="Adı Soyadı:" htmlFor="card-person">
            <LookupSelect
              id="card-person"
              value={list.draft.person}
              onValueChange={(value) => list.set('person', value)}
              options={(people.data ?? []).map((p) => ({ value: p.id, label: p.name_lastname }))}
              placeholder={tab === 'students' ? 'Öğrenci adı seçin' : 'Personel adı seçin'}
              emptyText="Kişi bulunamadı"
              withDash
              loading={people.isLoading}
            />
          </FilterItem>
        </FilterBar>
      }
    />
  );
}

/** "Tanımlı Kartlar": the cards defined to students and staff, with delete. */
export default function CardsPage() {
  const { companyId } = useCompanyScope();
  const [tab, setTab] = useState<PersonTab>('students');
  const tabPanels = useTabPanels();
  return (
    <>
      <PageHeader back="/device-operations/my-devices" />
      <Tabs value={tab} onValueChange={(next) => setTab(next as PersonTab)}>
        <TabsList>
          <TabsTrigger {...tabPanels.tab('students')}>Öğrenci</TabsTrigger>
          <TabsTrigger {...tabPanels.tab('employees')}>Personel</TabsTrigger>
        </TabsList>
      </Tabs>
      <div className="mt-4" {...tabPanels.panel(tab)}>
        <CardList key={tab} tab={tab} companyId={companyId} />
      </div>
    </>
  );
}
