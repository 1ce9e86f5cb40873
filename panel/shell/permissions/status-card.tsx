import type { ReactNode } from 'react';
import { usePageHeadingFocus } from '@shell/app/page-change';
import { Card } from '@shell/ui/card';

export interface StatusCardProps {
  title: string;
  lines: readonly string[];
  action?: ReactNode;
  testId?: string;
  role?: 'alert' | 'status';
}

/** The centred card used for forbidden, not-found and failure states. */
export function StatusCard({ title, lines, action, testId, role }: StatusCardProps) {
  const heading = usePageHeadingFocus<HTMLHeadingElement>(title);
  return (
    <div className="flex min-h-[50vh] items-center justify-center p-6" data-testid={testId} role={role}>
      <Card className="w-full max-w-lg p-8 text-center">
        <h1 ref={heading} tabIndex={-1} className="text-xl font-semibold text-app-fg outline-none">
          {title}
        </h1>
        <p className="mt-3 text-sm text-app-muted">
          {lines.map((line, index) => (
            <span key={index}>
              {index > 0 ? <br /> : null}
              {line}
            </span>
          ))}
        </p>
        {action ? <div className="mt-6 flex justify-center">{action}</div> : null}
      </Card>
    </div>
  );
}
