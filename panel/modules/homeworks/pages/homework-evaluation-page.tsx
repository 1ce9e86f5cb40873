import { useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { useNavigate } from 'react-router';
import { BranchPicker, ClassPicker } from '@shell/class-choice';
import { FilterBar, FilterItem } from '@shell/filters';
import { PageHeader } from '@shell/frame';
import { useListParams } from '@shell/lists';
import { useCompanyScope } from '@shell/session';
import { column, DataTable } from '@shell/table';
import { Badge, Tabs, TabsList, TabsTrigger, DateField, useTabPanels } from '@shell/ui';
import { deadlineDisplay, evaluateRoute, participationBadge } from '../api/homework-rules';
import { homeworkListOptions } from '../api/homeworks';
import type { Homework } from '../api/types';

const TABS = {
  open: { name: 'Açık Ödevler', key: 'open' },
  closed: { name: 'Kapalı Ödevler', key: 'closed' },
} as const;
type TabKey = keyof typeof TABS;

const defaults = {
  page: 1,
  limit: 10,
  sortBy: '',
  classes: '' as number | '',
  classes_branch: '' as number | '',
  start_date: '',
  end_date: '',
};

function Deadline({ row }: { row: Homework }) {
  const shown = deadlineDisplay(row.homework_time);
  if (!shown) return null;
  if (shown.tone === 'soon') return <Badge tone="danger">{shown.text}</Badge>;
  return <span title={shown.label}>{shown.text}</span>;
}

const common = [
  column.recordNo<Homework>('id', 'Ödev No', { width: 90, align: 'start' }),
  column.text<Homework>('lesson', 'Ders Adı', { value: (row) => row.lessons?.name ?? '' }),
  column.text<Homework>('class', 'Sınıf', { value: (row) => row.classes?.name ?? '-' }),
  column.text<Homework>('branch', 'Şube', { value: (row) => row.classes_branch?.name ?? '-' }),
  column.custom<Homework>('join', 'Katılım Oranı', {
    render: (row) => {
      const badge = participationBadge(row.join_percentage);
      return <Badge tone={badge.tone}>{badge.text}</Badge>;
    },
  }),
];

const columnsOf = (tab: TabKey) => [
  ...common,
  tab === 'open'
    ? column.custom<Homework>('deadline', 'Sona Erme Tarihi', { render: (row) => <Deadline row={row} /> })
    : column.text<Homework>('average', 'Not Ortalaması', {
        value: (row) =>
          row.evaluated_average === null || row.evaluated_average === undefined
            ? '-'
            : row.evaluated_average.toFixed(2),
      }),
];

/** Open and closed homework for grading. */
export default function HomeworkEvaluationPage() {
  const { companyId } = useCompanyScope();
  const navigate = useNavigate();
  const [tab, setTab] = useState<TabKey>('open');
  const list = useListParams({ defaults });
  const applied = list.applied ? { ...list.applied, tabState: JSON.stringify(TABS[tab]) } : null;
  const query = useQuery(homeworkListOptions(companyId, applied, tab));
  const switchTo = (next: TabKey) => {
    list.reset();
    setTab(next);
  };
  const tabPanels = useTabPanels();
  return (
    <div className="flex flex-col gap-4">
      <PageHeader title="Ödev Değerlendirme" />
      <Tabs value={tab} onValueChange={(next) => switchTo(next as TabKey)}>
        <TabsList aria-label="Ödev durumu">
          {(Object.keys(TABS) as TabKey[]).map((key) => (
            <TabsTrigger key={key} {...tabPanels.tab(key)} onClick={() => key === tab && switchTo(key)}>
              {TABS[key].name}
            </TabsTrigger>
          ))}
        </TabsList>
      </Tabs>
      <div {...tabPanels.panel(tab)}>
        <DataTable<Homework>
          label={TABS[tab].name}
          noun="ödev"
          columns={columnsOf(tab)}
          data={query.data}
          list={list}
          isLoading={query.isLoading}
          isFetching={query.isFetching}
          error={query.error}
          onRetry={() => void query.refetch()}
          rowActions={[
            ...(tab === 'open'
              ? [
                  {
                    key: 'evaluate',
                    label: 'Değerlendir',
                    permission: 'ROLE_HOMEWORKS_EVALUATION_EDIT',
                    onSelect: (row: Homework) => void navigate(evaluateRoute(row)),
                  },
                ]
              : []),
            {
              key: 'detail',
              label: 'Detay',
              onSelect: (row: Homework) => void navigate(`/homework/detail/${row.id}`),
            },
          ]}
          filters={
            <FilterBar list={list} onRefetch={() => void query.refetch()} busy={query.isFetching}>
              <FilterItem label="Sınıf:" htmlFor="homework-class">
                <ClassPicker
                  id="homework-class"
                  withDash
                  value={list.draft.classes}
                  onValueChange={(v) => list.set('classes', v)}
                />
              </FilterItem>
              <FilterItem label="Şube:" htmlFor="homework-branch">
                <BranchPicker
                  id="homework-branch"
                  withDash
                  withClassName
                  value={list.draft.classes_branch}
                  onValueChange={(v) => list.set('classes_branch', v)}
                />
              </FilterItem>
              <FilterItem label="Başlangıç Tarihi:" htmlFor="homework-start">
                <DateField
                  id="homework-start"
                  value={list.draft.start_date}
                  onValueChange={(value) => list.set('start_date', value)}
                />
              </FilterItem>
              <FilterItem label="Bitiş Tarihi:" htmlFor="homework-end">
                <DateField
                  id="homework-end"
                  value={list.draft.end_date}
                  onValueChange={(value) => list.set('end_date', value)}
                />
              </FilterItem>
            </FilterBar>
          }
        />
      </div>
    </div>
  );
}
