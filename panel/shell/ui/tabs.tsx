import * as TabsPrimitive from '@radix-ui/react-tabs';
import { useId, type ComponentPropsWithoutRef } from 'react';
import { cn } from './cn';

export const Tabs = TabsPrimitive.Root;

export function TabsList({ className, ...rest }: ComponentPropsWithoutRef<typeof TabsPrimitive.List>) {
  return (
    <TabsPrimitive.List
      className={cn('inline-flex items-center gap-1 border-b border-app-border', className)}
      {...rest}
    />
  );
}

export function TabsTrigger({ className, ...rest }: ComponentPropsWithoutRef<typeof TabsPrimitive.Trigger>) {
  return (
    <TabsPrimitive.Trigger
      className={cn(
        '-mb-px border-b-2 border-transparent px-3 py-2 text-sm font-medium text-app-muted transition-colors',
        'hover:text-app-fg data-[state=active]:border-accent data-[state=active]:text-app-fg',
        'disabled:pointer-events-none disabled:opacity-50',
        className,
      )}
      {...rest}
    />
  );
}

export function TabsContent({ className, ...rest }: ComponentPropsWithoutRef<typeof TabsPrimitive.Content>) {
  return <TabsPrimitive.Content className={cn('pt-4', className)} {...rest} />;
}

/**
 * For tabs whose content is rendered outside `Tabs` (a list filtered by the tab, under a page header):
 * the tab and the region it switches point at each other, so assistive technology finds the panel.
 * Spread `tab(value)` on each `TabsTrigger` and `panel(value)` on the element that shows that tab's content.
 */
export function useTabPanels() {
  const base = useId();
  const tabId = (value: string) => `${base}-tab-${value}`;
  const panelId = (value: string) => `${base}-panel-${value}`;
  return {
    tab: (value: string) => ({ value, id: tabId(value), 'aria-controls': panelId(value) }),
    panel: (value: string) => ({
      id: panelId(value),
      role: 'tabpanel' as const,
      'aria-labelledby': tabId(value),
    }),
  };
}
