import { Link } from 'react-router';
import { PageHeader, Icon } from '@shell/frame';
import { useAppMenu } from '@shell/menu';
import { getRouteTable, isPlaceholderPath } from '@shell/routes/route-table';
import { useSessionUser } from '@shell/session';
import { getSettings } from '@shell/settings';
import { Card } from '@shell/ui/card';
import { DashboardCards } from '../components/dashboard-cards';
import { firstPath, pageCount, type Built } from '../shortcuts';

/** The start page: the institution, today's figures and a shortcut to each menu group the user may open. */
export default function DashboardPage() {
  const user = useSessionUser();
  const { menu } = useAppMenu();
  const routes = getRouteTable(getSettings().flags.devKit);
  const built: Built = (path) => !isPlaceholderPath(routes, path);
  const groups = menu.sidebar.flatMap((section) => section.children).filter((node) => node.kind === 'group');
  return (
    <>
      <PageHeader description={user.company?.company_name} />
      <section aria-label="Kurum" className="mb-6">
        <Card className="flex items-center gap-4 p-5">
          <span className="inline-flex size-12 items-center justify-center rounded-full bg-primary-100 text-primary-700 dark:bg-primary-900 dark:text-primary-200">
            <Icon name="building" className="size-6" />
          </span>
          <span className="flex flex-col">
            <span className="text-xs text-app-muted">Kurum</span>
            <span className="text-lg font-semibold text-app-fg" data-testid="dashboard-institution">
              {user.company?.company_name}
            </span>
          </span>
        </Card>
      </section>
      <DashboardCards />
      <section aria-label="Kısayollar">
        <ul className="grid gap-4 sm:grid-cols-2 xl:grid-cols-3" data-testid="dashboard-shortcuts">
          {groups.map((group) => {
            const path = firstPath(group, built);
            if (!path) return null;
            return (
              <li key={group.id}>
                <Link
                  to={path}
                  className="flex h-full items-center gap-3 rounded-lg border border-app-border bg-app-surface p-4 transition-colors hover:border-primary-400 hover:bg-primary-50 dark:hover:bg-primary-900/30"
                >
                  <span className="inline-flex size-10 items-center justify-center rounded-md bg-zinc-100 text-primary-700 dark:bg-zinc-800 dark:text-primary-200">
                    <Icon name={group.icon ?? 'dot'} className="size-5" />
                  </span>
                  <span className="flex flex-col">
                    <span className="text-sm font-semibold text-app-fg">{group.title}</span>
                    <span className="text-xs text-app-muted">{pageCount(group, built)} sayfa</span>
                  </span>
                </Link>
              </li>
            );
          })}
        </ul>
      </section>
    </>
  );
}
