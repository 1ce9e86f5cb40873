import { useTheme, type ThemeChoice } from '@shell/app/theme-provider';
import {
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuLabel,
  DropdownMenuTrigger,
} from '@shell/ui/dropdown-menu';
import { Icon } from '../icons';

export const themeChoices: ReadonlyArray<{ value: ThemeChoice; title: string }> = [
  { value: 'light', title: 'Açık' },
  { value: 'dark', title: 'Koyu' },
  { value: 'system', title: 'Sistem' },
];

/** The header's theme switch. */
export function ThemeMenu() {
  const { theme, resolvedTheme, setTheme } = useTheme();
  return (
    <DropdownMenu>
      <DropdownMenuTrigger
        aria-label="Tema"
        title="Tema"
        data-tour="topbar-theme"
        className="inline-flex size-9 items-center justify-center rounded-full text-app-muted hover:bg-zinc-100 hover:text-app-fg dark:hover:bg-zinc-800"
      >
        <Icon name={resolvedTheme === 'dark' ? 'moon' : 'sun'} className="size-5" />
      </DropdownMenuTrigger>
      <DropdownMenuContent>
        <DropdownMenuLabel>Tema</DropdownMenuLabel>
        {themeChoices.map((choice) => (
          <DropdownMenuItem
            key={choice.value}
            onSelect={() => setTheme(choice.value)}
            aria-checked={theme === choice.value}
            role="menuitemradio"
          >
            <span className="w-4">{theme === choice.value ? <Icon name="check" /> : null}</span>
            {choice.title}
          </DropdownMenuItem>
        ))}
      </DropdownMenuContent>
    </DropdownMenu>
  );
}
