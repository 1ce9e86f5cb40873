import type { HTMLAttributes } from 'react';
import { cn } from './cn';

export function Card({ className, ...rest }: HTMLAttributes<HTMLDivElement>) {
  return (
    <div
      className={cn('rounded-lg border border-app-border bg-app-surface shadow-xs', className)}
      {...rest}
    />
  );
}

export function CardHeader({ className, ...rest }: HTMLAttributes<HTMLDivElement>) {
  return <div className={cn('flex flex-col gap-1 p-4 pb-2', className)} {...rest} />;
}

interface CardTitleProps extends HTMLAttributes<HTMLHeadingElement> {
  /** Cards stand right under the page's h1, so their titles are h2 unless nested under another title. */
  level?: 2 | 3 | 4;
}

export function CardTitle({ className, level = 2, ...rest }: CardTitleProps) {
  const Heading = `h${level}` as const;
  return <Heading className={cn('text-base font-semibold', className)} {...rest} />;
}

export function CardContent({ className, ...rest }: HTMLAttributes<HTMLDivElement>) {
  return <div className={cn('p-4 pt-2', className)} {...rest} />;
}

export function CardFooter({ className, ...rest }: HTMLAttributes<HTMLDivElement>) {
  return <div className={cn('flex items-center justify-end gap-2 p-4 pt-0', className)} {...rest} />;
}
