import { useEffect, useMemo, useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { classLookupOptions } from '@shell/class-choice';
import { loadTimetableEngine, type TimetableEngine } from '@shell/engine';
import { formatDate, formatMoney, formatNumber, today } from '@shell/format';
import { usePermission } from '@shell/permissions';
import { useCompanyScope } from '@shell/session';
import {
  absencesOptions,
  collectionsOptions,
  dayFigures,
  overdueOptions,
  preRegistrationsOptions,
  storedTimetableOptions,
} from '../api/dashboard-figures';
import { FigureCard } from './figure-card';

const clock = (minute: number) =>
  `${String(Math.floor(minute / 60)).padStart(2, '0')}:${String(minute % 60).padStart(2, '0')}`;

function TodayLessonsCard() {
  const { companyId } = useCompanyScope();
  const timetable = useQuery(storedTimetableOptions(companyId));
  const branches = useQuery(classLookupOptions('classBranches', companyId));
  const [engine, setEngine] = useState<TimetableEngine | null>(null);
  const [engineFailed, setEngineFailed] = useState(false);
  const hasTimetable = Boolean(timetable.data);
  useEffect(() => {
    if (!hasTimetable || engine) return;
    let live = true;
    loadTimetableEngine()
      .then((loaded) => live && setEngine(loaded))
      .catch(() => live && setEngineFailed(true));
    return () => {
      live = false;
    };
  }, [hasTimetable, engine]);
  const figures = useMemo(() => {
    if (!engine || !timetable.data || !branches.data) return null;
    try {
      const day = engine.stored.weekday(new Date());
      return dayFigures(
        branches.data.map((branch) => ({
          branch: String(branch.id),
          lessons: engine.stored.sectionLessons(
            timetable.data,
            String(branch.classes_id ?? branch.class?.id ?? ''),
            String(branch.id),
            day,
          ),
        })),
      );
    } catch {
      return null;
    }
  }, [engine, timetable.data, branches.data]);
  const none = timetable.isSuccess && !timetable.data;
  return (
    <FigureCard
      title="Bugünün Dersleri"
      icon="calendar"
      to="/lessons/examination"
      linkLabel="Yoklamaya git"
      loading={timetable.isPending || branches.isPending || (hasTimetable && !engine && !engineFailed)}
      failed={timetable.isError || branches.isError || engineFailed}
      onRetry={() => {
        setEngineFailed(false);
        void timetable.refetch();
        void branches.refetch();
      }}
      figure={none || !figures ? undefined : formatNumber(figures.hours)}
      caption={
        none
          ? 'Kayıtlı ders programı yok.'
          : !figures || figures.hours === 0
            ? 'Bugün ders programında ders yok.'
            : `ders saati, ${formatNumber(figures.sections)} şubede${
                figures.firstStart === null ? '' : `; ilk ders ${clock(figures.firstStart)}`
              }`
      }
    />
  );
}

function PreRegistrationsCard() {
  const { companyId } = useCompanyScope();
  const query = useQuery(preRegistrationsOptions(companyId));
  return (
    <FigureCard
      title="Yeni Ön Kayıtlar"
      icon="students"
      to="/applications/registration?tabState%5Bkey%5D=pre"
      linkLabel="Ön kayıtlara git"
      loading={query.isPending}
      failed={query.isError}
      onRetry={() => void query.refetch()}
      figure={query.data ? formatNumber(query.data.total) : undefined}
      caption={query.data?.total === 0 ? 'Bekleyen ön kayıt yok.' : 'ön kayıt kesin kaydı bekliyor'}
    >
      {query.data && query.data.newest.length > 0 ? (
        <ul className="mt-2 flex flex-col gap-1 text-sm" aria-label="En yeni ön kayıtlar">
          {query.data.newest.map((row) => (
            <li key={row.id} className="flex justify-between gap-2">
              <span className="truncate">{row.name_lastname}</span>
              <span className="shrink-0 text-app-muted">{formatDate(row.created_at)}</span>
            </li>
          ))}
        </ul>
      ) : null}
    </FigureCard>
  );
}

function CollectionsCard() {
  const { companyId } = useCompanyScope();
  const query = useQuery(collectionsOptions(companyId, today()));
  return (
    <FigureCard
      title="Bugünkü Tahsilatlar"
      icon="wallet"
      to="/finance/operations/lists"
      linkLabel="Ödemelere git"
      loading={query.isPending}
      failed={query.isError}
      onRetry={() => void query.refetch()}
      figure={query.data ? formatMoney(query.data.total) : undefined}
      caption={
        query.data?.count === 0 ? 'Bugün tahsilat yapılmadı.' : `${formatNumber(query.data?.count)} tahsilat`
      }
    />
  );
}

function OverdueCard() {
  const { companyId } = useCompanyScope();
  const query = useQuery(overdueOptions(companyId));
  return (
    <FigureCard
      title="Geciken Taksitler"
      icon="wallet"
      to="/finance/operations/debt-inquiry"
      linkLabel="Geciken ödemelere git"
      loading={query.isPending}
      failed={query.isError}
      onRetry={() => void query.refetch()}
      figure={query.data ? formatMoney(query.data.total) : undefined}
      caption={
        query.data?.count === 0
          ? 'Geciken taksit yok.'
          : `${formatNumber(query.data?.count)} öğrencinin taksidi gecikti`
      }
    >
      {query.data && query.data.longest.length > 0 ? (
        <ul className="mt-2 flex flex-col gap-1 text-sm" aria-label="En uzun gecikenler">
          {query.data.longest.map((row) => (
            <li key={row.registration_id} className="flex justify-between gap-2">
              <span className="truncate">{row.name_lastname}</span>
              <span className="shrink-0 text-app-muted">{formatNumber(row.day_difference ?? 0)} gün</span>
            </li>
          ))}
        </ul>
      ) : null}
    </FigureCard>
  );
}

function AbsencesCard() {
  const { companyId } = useCompanyScope();
  const query = useQuery(absencesOptions(companyId, today()));
  return (
    <FigureCard
      title="Bugünkü Devamsızlıklar"
      icon="users"
      to="/lessons/examination"
      linkLabel="Yoklamaya git"
      loading={query.isPending}
      failed={query.isError}
      onRetry={() => void query.refetch()}
      figure={query.data ? formatNumber(query.data.length) : undefined}
      caption={query.data?.length === 0 ? 'Bugün devamsız öğrenci yok.' : 'öğrenci bugün devamsız'}
    />
  );
}

const OVERDUE_LIST = {
  allOf: ['ROLE_FINANCE_PAYMENT_INQUIRE_ABOUT_DEBT', 'ROLE_FINANCE_PAYMENT_OVERDUE_PAYMENTS'],
} as const;

/** What a secretary and an accountant open the panel for, each card shown to those who may open its list. */
export function DashboardCards() {
  const cards = [
    usePermission('ROLE_LESSONS_EXAMINATION') ? <TodayLessonsCard key="lessons" /> : null,
    usePermission('ROLE_APPLICATIONS') ? <PreRegistrationsCard key="pre" /> : null,
    usePermission('ROLE_FINANCE_PAYMENT') ? <CollectionsCard key="collections" /> : null,
    // The overdue list sits on the debt inquiry page; both are needed to open it.
    usePermission(OVERDUE_LIST) ? <OverdueCard key="overdue" /> : null,
    usePermission('ROLE_LESSONS_EXAMINATION') ? <AbsencesCard key="absences" /> : null,
  ].filter(Boolean);
  if (cards.length === 0) return null;
  return (
    <section aria-label="Bugün" className="mb-6">
      <div className="grid gap-4 sm:grid-cols-2 xl:grid-cols-4" data-testid="dashboard-cards">
        {cards}
      </div>
    </section>
  );
}
