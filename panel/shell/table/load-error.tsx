import { Button, EmptyState } from '@shell/ui';

export const ERROR_MESSAGE = 'Bir şeyler ters gitti.';

/**
 * What a list, a detail page or a tab shows when its data could not be loaded: never the empty state,
 * which would tell the user the record does not exist.
 */
export function LoadError({ onRetry, className }: { onRetry?: () => void; className?: string }) {
  return (
    <EmptyState
      className={className}
      title={ERROR_MESSAGE}
      action={
        onRetry ? (
          <Button variant="outline" size="sm" onClick={onRetry}>
            Tekrar Dene
          </Button>
        ) : null
      }
    />
  );
}
