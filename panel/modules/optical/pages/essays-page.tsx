import { useEffect, useState } from 'react';
import { keepPreviousData, useQuery } from '@tanstack/react-query';
import { PageHeader } from '@shell/frame';
import { platform, webAddress } from '@shell/platform';
import { warn } from '@shell/platform/log';
import { useCompanyScope } from '@shell/session';
import { LoadError } from '@shell/table';
import { Card, Input } from '@shell/ui';
import { essaysOptions, type EssayFile } from '../api/reports';

const SEARCH_DELAY_MS = 500;

function FileIcon({ pdf }: { pdf: boolean }) {
  return (
    <svg
      aria-hidden="true"
      viewBox="0 0 24 24"
      className={`h-5 w-5 shrink-0 ${pdf ? 'text-red-600' : 'text-green-600'}`}
      fill="none"
      stroke="currentColor"
      strokeWidth="2"
    >
      <path d="M14 2H6a2 2 0 0 0-2 2v16a2 2 0 0 0 2 2h12a2 2 0 0 0 2-2V8z" />
      <path d="M14 2v6h6" />
      {pdf ? <path d="M8 15h2a1.5 1.5 0 0 0 0-3H8v5" /> : <path d="M8 13h8M8 17h8" />}
    </svg>
  );
}

function open(file: EssayFile) {
  const url = webAddress(file.file_url);
  if (url) platform.openExternal(url);
  else warn('Denemeler', 'dosya adresi http(s) olmadığı için açılmadı.', file.file_url);
}

/** The practice-exam library: folders of exam files, searched by name, each file opened outside the panel. */
export default function EssaysPage() {
  const { companyId } = useCompanyScope();
  const [typed, setTyped] = useState('');
  const [search, setSearch] = useState('');
  const [opened, setOpened] = useState<ReadonlySet<number>>(new Set());
  const query = useQuery({ ...essaysOptions(companyId, search), placeholderData: keepPreviousData });
  const folders = (query.data ?? []).filter((folder) => (folder.children ?? []).length > 0);

  useEffect(() => {
    const timer = setTimeout(() => setSearch(typed.trim()), SEARCH_DELAY_MS);
    return () => clearTimeout(timer);
  }, [typed]);

  const toggle = (id: number) =>
    setOpened((current) => {
      const next = new Set(current);
      if (next.has(id)) next.delete(id);
      else next.add(id);
      return next;
    });

  return (
    <div className="flex flex-col gap-4">
      <PageHeader title="Denemeler" />
      <form
        role="search"
        onSubmit={(event) => {
          event.preventDefault();
          setSearch(typed.trim());
        }}
      >
        <Input
          type="search"
          aria-label="Deneme ara"
          placeholder="Deneme ara ..."
          value={typed}
          onChange={(event) => setTyped(event.target.value)}
        />
      </form>
      <Card className="p-4">
        <h2 className="mb-2 font-semibold">Denemeler</h2>
        {query.isLoading ? (
          <div
            className="h-24 animate-pulse rounded bg-app-border"
            aria-busy="true"
            aria-label="Yükleniyor"
          />
        ) : query.isError ? (
          <LoadError onRetry={() => void query.refetch()} />
        ) : folders.length === 0 ? (
          <p>Herhangi bir deneme bulunamadı.</p>
        ) : (
          <ul role="tree" aria-label="Denemeler" className="flex flex-col gap-1">
            {folders.map((folder) => {
              const expanded = opened.has(folder.id);
              return (
                <li key={folder.id} role="treeitem" aria-expanded={expanded} aria-selected={false}>
                  <button
                    type="button"
                    className="flex w-full items-center gap-2 rounded px-2 py-1 text-left hover:bg-app-border/40"
                    onClick={() => toggle(folder.id)}
                  >
                    <span aria-hidden="true">{expanded ? '▾' : '▸'}</span>
                    <span className="font-medium">{folder.name}</span>
                  </button>
                  {expanded ? (
                    <ul role="group" className="ml-6 flex flex-col gap-1">
                      {(folder.children ?? []).map((file, index) => (
                        <li key={`${file.file_name}-${index}`} role="treeitem" aria-selected={false}>
                          <button
                            type="button"
                            className="flex items-center gap-2 rounded px-2 py-1 text-left hover:bg-app-border/40"
                            onClick={() => open(file)}
                          >
                            <FileIcon pdf={file.file_type === 'pdf'} />
                            <span>{file.file_name}</span>
                          </button>
                        </li>
                      ))}
                    </ul>
                  ) : null}
                </li>
              );
            })}
          </ul>
        )}
      </Card>
    </div>
  );
}
