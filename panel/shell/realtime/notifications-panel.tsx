import { fromNow } from '@shell/format';
import { Icon } from '@shell/frame/icons';
import { Tabs, TabsContent, TabsList, TabsTrigger } from '@shell/ui/tabs';
import { EmptyState } from '@shell/ui/empty-state';
import { useNotifications } from './notifications';

function SkeletonRows() {
  return (
    <ul aria-label="Yükleniyor" aria-busy="true" className="flex flex-col gap-3 p-4">
      {[0, 1, 2].map((row) => (
        <li key={row} className="flex gap-3" aria-label="Yükleniyor">
          <span className="size-8 animate-pulse rounded-full bg-zinc-200 motion-reduce:animate-none dark:bg-zinc-800" />
          <span className="flex flex-1 flex-col gap-2">
            <span className="h-3 w-2/3 animate-pulse rounded bg-zinc-200 motion-reduce:animate-none dark:bg-zinc-800" />
            <span className="h-3 w-full animate-pulse rounded bg-zinc-200 motion-reduce:animate-none dark:bg-zinc-800" />
          </span>
        </li>
      ))}
    </ul>
  );
}

function GeneralTab({ active }: { active: boolean }) {
  const { data, isPending } = useNotifications(active);
  if (isPending) return <SkeletonRows />;
  const rows = data?.results ?? [];
  if (rows.length === 0)
    return <EmptyState title="Genel Bildirim" description="Henüz genel bildiriminiz bulunmuyor." />;
  return (
    <ul className="max-h-96 divide-y divide-app-border overflow-y-auto" data-testid="notification-rows">
      {rows.map((row) => (
        <li key={row.id} className="flex gap-3 px-4 py-3">
          <span className="mt-0.5 inline-flex size-8 shrink-0 items-center justify-center rounded-full bg-primary-100 text-primary-700 dark:bg-primary-900 dark:text-primary-200">
            <Icon name="bell" />
          </span>
          <span className="flex min-w-0 flex-col gap-0.5">
            <span className="text-sm font-medium">{row.title}</span>
            <span className="text-sm text-app-muted">{row.content}</span>
            {row.created_at ? (
              <span className="text-xs text-app-muted">{fromNow(row.created_at)}</span>
            ) : null}
          </span>
        </li>
      ))}
    </ul>
  );
}

/** The two tabs of the notifications panel. */
export function NotificationsPanel({ active }: { active: boolean }) {
  return (
    <Tabs defaultValue="general" className="flex flex-col">
      <TabsList className="px-2">
        <TabsTrigger value="general">Genel</TabsTrigger>
        <TabsTrigger value="private">Özel</TabsTrigger>
      </TabsList>
      <TabsContent value="general">
        <GeneralTab active={active} />
      </TabsContent>
      <TabsContent value="private">
        <EmptyState title="Özel Bildirim" description="Henüz özel bildiriminiz bulunmuyor." />
      </TabsContent>
    </Tabs>
  );
}
