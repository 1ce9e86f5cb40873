import { useId, type ReactNode } from 'react';
import { Link } from 'react-router';
import { Icon } from '@shell/frame';
import { Button, Card, Spinner } from '@shell/ui';

export interface FigureCardProps {
  title: string;
  icon: string;
  /** The list the card stands for. */
  to: string;
  /** The link's text, naming the list ("Ön kayıtlara git"). */
  linkLabel: string;
  loading: boolean;
  failed: boolean;
  onRetry: () => void;
  /** The main figure ("12", "4.500,00 ₺"). */
  figure?: ReactNode;
  /** One line under the figure. */
  caption?: ReactNode;
  children?: ReactNode;
}

/** One card of the start page: a figure from a module's data and a link to the module's list. */
export function FigureCard(props: FigureCardProps) {
  const titleId = useId();
  return (
    <Card className="flex h-full flex-col gap-3 p-4" role="region" aria-labelledby={titleId}>
      <div className="flex items-center gap-3">
        <span className="inline-flex size-9 items-center justify-center rounded-md bg-primary-50 text-primary-700 dark:bg-primary-900/40 dark:text-primary-200">
          <Icon name={props.icon} className="size-5" />
        </span>
        <h2 id={titleId} className="text-sm font-semibold text-app-fg">
          {props.title}
        </h2>
      </div>
      <div className="flex-1" aria-live="polite">
        {props.loading ? (
          <Spinner label="Yükleniyor" />
        ) : props.failed ? (
          <div className="flex flex-col items-start gap-2">
            <p className="text-sm text-app-muted">Bir şeyler ters gitti.</p>
            <Button variant="outline" size="sm" onClick={props.onRetry}>
              Tekrar Dene
            </Button>
          </div>
        ) : (
          <>
            {props.figure !== undefined ? (
              <p className="text-2xl font-semibold tabular-nums text-app-fg">{props.figure}</p>
            ) : null}
            {props.caption ? <p className="text-sm text-app-muted">{props.caption}</p> : null}
            {props.children}
          </>
        )}
      </div>
      <Link
        to={props.to}
        className="text-sm font-medium text-primary-700 hover:underline dark:text-primary-300"
      >
        {props.linkLabel}
      </Link>
    </Card>
  );
}
