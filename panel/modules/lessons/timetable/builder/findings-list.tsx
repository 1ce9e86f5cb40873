import { useState } from 'react';
import type { Finding } from '@shell/engine';
import { Badge, Button } from '@shell/ui';
import { findingGroup } from './finding-target';
import { findingCounts } from './step-badges';

export const FINDINGS_SHOWN = 60;

interface Props {
  findings: Finding[];
  staffReady: boolean;
  onOpen: (finding: Finding) => void;
  /** The branch view's filter: its branch and name. */
  branch?: { key: string; name: string };
}

/** The schedule check's findings, errors first, each leading to where it can be fixed. */
export function FindingsList({ findings, staffReady, onOpen, branch }: Props) {
  const [more, setMore] = useState(false);
  const [only, setOnly] = useState(false);
  if (!staffReady) return <p className="text-sm text-app-muted">Öğretmen listesi yüklenmeden denetim yapılamaz.</p>;
  const filtered =
    only && branch
      ? findings.filter((f) => f.sections?.includes(branch.key) || f.cells?.some((c) => c.section === branch.key))
      : findings;
  const shown = more ? filtered : filtered.slice(0, FINDINGS_SHOWN);
  return (
    <section aria-labelledby="tt-findings" className="flex flex-col gap-2">
      <div className="flex flex-wrap items-center gap-3">
        <h3 id="tt-findings" className="font-semibold">
          Sorunlar
        </h3>
        <span className="text-sm text-app-muted">{findingCounts(filtered)}</span>
        {branch ? (
          <label className="flex items-center gap-1 text-sm">
            <input type="checkbox" checked={only} onChange={(e) => setOnly(e.target.checked)} />
            Yalnız {branch.name}
          </label>
        ) : null}
      </div>
      {filtered.length === 0 ? <p className="text-sm">Sorun bulunmadı.</p> : null}
      <ul className="flex flex-col gap-1">
        {shown.map((finding, index) => {
          const group = findingGroup(finding);
          return (
            <li key={`${finding.code}-${index}`}>
              <button
                type="button"
                className="flex w-full items-start gap-2 rounded px-2 py-1 text-left text-sm hover:bg-zinc-100 dark:hover:bg-zinc-800"
                onClick={() => onOpen(finding)}
              >
                <Badge tone={finding.severity === 'error' ? 'danger' : 'warning'}>
                  {finding.severity === 'error' ? 'hata' : 'uyarı'}
                </Badge>
                {group ? <Badge>{group}</Badge> : null}
                <span>{finding.message}</span>
              </button>
            </li>
          );
        })}
      </ul>
      {!more && filtered.length > FINDINGS_SHOWN ? (
        <div>
          <Button size="sm" variant="outline" onClick={() => setMore(true)}>
            {filtered.length - FINDINGS_SHOWN} sorun daha göster
          </Button>
        </div>
      ) : null}
    </section>
  );
}
