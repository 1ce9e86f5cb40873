import { Button } from '@shell/ui';
import { planOf } from '../api/document-view';
import type { BuilderSession } from './use-builder-session';

/** The branch choice with previous and next; branches without a plan are marked. */
export function BranchChooser({
  session,
  value,
  onChange,
}: {
  session: BuilderSession;
  value: string;
  onChange: (key: string) => void;
}) {
  const index = session.branches.findIndex((b) => b.key === value);
  const step = (by: number) => {
    const next = session.branches[index + by];
    if (next) onChange(next.key);
  };
  return (
    <div className="flex items-center gap-2">
      <Button size="sm" variant="outline" aria-label="Önceki şube" disabled={index <= 0} onClick={() => step(-1)}>
        ‹
      </Button>
      <select
        aria-label="Şube"
        className="rounded border border-app-border bg-transparent px-2 py-1 text-sm"
        value={value}
        onChange={(e) => onChange(e.target.value)}
      >
        {session.branches.map((b) => (
          <option key={b.key} value={b.key}>
            {b.name}
            {planOf(session.model, b.key).length === 0 ? ' (plan yok)' : ''}
          </option>
        ))}
      </select>
      <Button
        size="sm"
        variant="outline"
        aria-label="Sonraki şube"
        disabled={index < 0 || index >= session.branches.length - 1}
        onClick={() => step(1)}
      >
        ›
      </Button>
    </div>
  );
}
