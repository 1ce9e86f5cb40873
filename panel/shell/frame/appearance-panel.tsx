import { useTheme } from '@shell/app/theme-provider';
import { Button } from '@shell/ui/button';
import { Sheet, SheetContent } from '@shell/ui/sheet';
import { cn } from '@shell/ui/cn';
import { appearanceStore, useAppearance, type Container } from './appearance-store';
import { appearancePanel, useAppearancePanelOpen } from './appearance-panel-store';
import { defaultLayoutId, layoutInfo, layouts } from './layouts';
import { themeChoices } from './header/theme-menu';

const widths: ReadonlyArray<{ value: Container; title: string }> = [
  { value: 'auto', title: 'Varsayılan' },
  { value: 'fixed', title: 'Sabit' },
  { value: 'fluid', title: 'Tam genişlik' },
];

function Choice({
  selected,
  onClick,
  children,
  className,
}: {
  selected: boolean;
  onClick: () => void;
  children: React.ReactNode;
  className?: string;
}) {
  return (
    <button
      type="button"
      role="radio"
      aria-checked={selected}
      onClick={onClick}
      className={cn(
        'rounded-md border px-3 py-2 text-left text-sm transition-colors',
        selected
          ? 'border-primary-600 bg-primary-50 text-primary-800 dark:bg-primary-900/50 dark:text-primary-100'
          : 'border-app-border hover:bg-zinc-50 dark:hover:bg-zinc-800',
        className,
      )}
    >
      {children}
    </button>
  );
}

/** "Görünüm": theme, layout and content width, remembered in this browser. */
export function AppearancePanel() {
  const open = useAppearancePanelOpen();
  const appearance = useAppearance();
  const { theme, setTheme } = useTheme();
  const current = layoutInfo(appearance.layout);
  return (
    <Sheet open={open} onOpenChange={appearancePanel.setOpen}>
      <SheetContent
        title="Görünüm"
        description="Tema, yerleşim ve içerik genişliği tercihleriniz."
        footer={
          <Button
            variant="outline"
            className="w-full"
            onClick={() => {
              setTheme('system');
              appearanceStore().reset();
            }}
          >
            Varsayılana dön
          </Button>
        }
      >
        <div className="flex flex-col gap-6" data-testid="appearance-panel">
          <section className="flex flex-col gap-2">
            <h3 className="text-sm font-semibold">Tema</h3>
            <div role="radiogroup" aria-label="Tema" className="grid grid-cols-3 gap-2">
              {themeChoices.map((choice) => (
                <Choice
                  key={choice.value}
                  selected={theme === choice.value}
                  onClick={() => setTheme(choice.value)}
                >
                  {choice.title}
                </Choice>
              ))}
            </div>
          </section>
          <section className="flex flex-col gap-2">
            <h3 className="text-sm font-semibold">Yerleşim</h3>
            <div role="radiogroup" aria-label="Yerleşim" className="flex flex-col gap-2">
              {layouts.map((layout) => (
                <Choice
                  key={layout.id}
                  selected={appearance.layout === layout.id}
                  onClick={() => appearanceStore().set({ layout: layout.id })}
                >
                  <span className="flex items-center gap-2 font-medium">
                    {layout.name}
                    {layout.id === defaultLayoutId ? (
                      <span className="text-xs font-normal text-app-muted">Varsayılan</span>
                    ) : null}
                    {layout.id === appearance.layout ? (
                      <span className="ml-auto text-xs font-normal">Seçili</span>
                    ) : null}
                  </span>
                  <span className="mt-0.5 block text-xs text-app-muted">{layout.description}</span>
                </Choice>
              ))}
            </div>
            <p className="text-xs text-app-muted">Seçim bu tarayıcıda saklanır.</p>
          </section>
          <section className="flex flex-col gap-2">
            <h3 className="text-sm font-semibold">İçerik genişliği</h3>
            <div role="radiogroup" aria-label="İçerik genişliği" className="grid grid-cols-3 gap-2">
              {widths.map((width) => (
                <Choice
                  key={width.value}
                  selected={appearance.container === width.value}
                  onClick={() => appearanceStore().set({ container: width.value })}
                >
                  {width.title}
                </Choice>
              ))}
            </div>
            <p className="text-xs text-app-muted">
              Varsayılan, yerleşimin kendi genişliğidir ({current.name}:{' '}
              {current.width === 'fixed' ? 'Sabit' : 'Tam genişlik'}).
            </p>
          </section>
        </div>
      </SheetContent>
    </Sheet>
  );
}
