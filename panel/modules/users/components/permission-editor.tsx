import { memo, useEffect, useRef } from 'react';
import type { PermissionAction, PermissionArea, PermissionRow } from '../api/permission-areas';

const COLUMNS: readonly { action: 'view' | PermissionAction; title: string }[] = [
  { action: 'view', title: 'Görüntüleme' },
  { action: 'create', title: 'Ekleme' },
  { action: 'edit', title: 'Düzenleme' },
  { action: 'delete', title: 'Silme' },
];

export interface PermissionEditorProps {
  areas: readonly PermissionArea[];
  value: ReadonlySet<string>;
  onChange: (next: Set<string>) => void;
  disabled?: boolean;
}

function AreaBox({
  area,
  value,
  onChange,
  disabled,
}: { area: PermissionArea } & Omit<PermissionEditorProps, 'areas'>) {
  const held = area.ids.filter((id) => value.has(id)).length;
  const whole = useRef<HTMLInputElement>(null);
  useEffect(() => {
    if (whole.current) whole.current.indeterminate = held > 0 && held < area.ids.length;
  }, [held, area.ids.length]);
  const set = (ids: readonly string[], on: boolean) => {
    const next = new Set(value);
    for (const id of ids) {
      if (on) next.add(id);
      else next.delete(id);
    }
    onChange(next);
  };
  // An action needs its page: ticking one ticks the page, unticking the page unticks its actions.
  const toggle = (row: PermissionRow, id: string, on: boolean) => {
    if (id === row.id) set(on ? [id] : [id, ...Object.values(row.actions)], on);
    else set(on ? [id, row.id] : [id], on);
  };
  return (
    <fieldset className="rounded-md border border-app-border p-3" aria-label={area.title}>
      <legend className="px-1 text-sm font-semibold">{area.title}</legend>
      <label className="mb-2 flex items-center gap-2 text-sm">
        <input
          ref={whole}
          type="checkbox"
          disabled={disabled}
          checked={held === area.ids.length}
          onChange={(event) => set(area.ids, event.target.checked)}
          aria-label={`${area.title}: tüm alanı seç`}
        />
        Tüm alanı seç
      </label>
      <table className="w-full text-sm">
        <thead>
          <tr className="text-left text-app-muted">
            <th className="font-normal">Sayfa</th>
            {COLUMNS.map((column) => (
              <th key={column.action} className="w-24 text-center font-normal">
                {column.title}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {area.rows.map((row) => (
            <tr key={row.id}>
              <td>{row.title}</td>
              {COLUMNS.map((column) => {
                const id = column.action === 'view' ? row.id : row.actions[column.action];
                return (
                  <td key={column.action} className="text-center">
                    {id ? (
                      <input
                        type="checkbox"
                        disabled={disabled}
                        checked={value.has(id)}
                        onChange={(event) => toggle(row, id, event.target.checked)}
                        aria-label={`${row.title}: ${column.title}`}
                      />
                    ) : null}
                  </td>
                );
              })}
            </tr>
          ))}
        </tbody>
      </table>
    </fieldset>
  );
}

const Area = memo(AreaBox);

/** The ids of a role by menu area, with the view, create, edit and delete columns. */
export function PermissionEditor({ areas, value, onChange, disabled }: PermissionEditorProps) {
  return (
    <div className="flex max-h-[60vh] flex-col gap-3 overflow-y-auto" data-testid="permission-editor">
      {areas.map((area) => (
        <Area key={area.key} area={area} value={value} onChange={onChange} disabled={disabled} />
      ))}
    </div>
  );
}
