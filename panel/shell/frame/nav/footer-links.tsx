import { useAppMenu } from '@shell/menu';
import { platform } from '@shell/platform';
import { cn } from '@shell/ui/cn';

export function FooterLinks({ className }: { className?: string }) {
  const { menu } = useAppMenu();
  return (
    <footer
      className={cn('flex flex-wrap items-center gap-x-4 gap-y-1 py-4 text-xs text-app-muted', className)}
    >
      {menu.footer.map((link) => (
        <a
          key={link.title}
          href={link.href}
          onClick={(event) => {
            event.preventDefault();
            platform.openExternal(link.href);
          }}
          className="hover:text-app-fg hover:underline"
        >
          {link.title}
        </a>
      ))}
    </footer>
  );
}
