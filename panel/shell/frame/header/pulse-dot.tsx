import { cn } from '@shell/ui/cn';

export function PulseDot({
  tone,
  className,
  label,
}: {
  tone: 'success' | 'danger';
  className?: string;
  label?: string;
}) {
  const color = tone === 'success' ? 'bg-emerald-500' : 'bg-red-500';
  return (
    <span
      className={cn('relative inline-flex size-2', className)}
      role={label ? 'img' : undefined}
      aria-label={label}
      aria-hidden={label ? undefined : true}
    >
      <span
        className={cn(
          'absolute inline-flex size-full animate-ping rounded-full opacity-75 motion-reduce:animate-none',
          color,
        )}
      />
      <span className={cn('relative inline-flex size-2 rounded-full', color)} />
    </span>
  );
}
