import { columnName } from './read-file';
import type { ImportTexts } from './texts';
import { VirtualRows } from './virtual-rows';

export function SelectHeaderStep({
  texts,
  rows,
  selected,
  onSelect,
}: {
  texts: ImportTexts;
  rows: readonly (readonly string[])[];
  selected: number;
  onSelect: (index: number) => void;
}) {
  const width = rows.reduce((max, row) => Math.max(max, row.length), 0);
  const names = Array.from({ length: width }, (_, i) => columnName(i));
  return (
    <VirtualRows
      label={texts.selectHeaderStep.title}
      count={rows.length}
      rowHeight={33}
      height={480}
      columnCount={width + 1}
      header={
        <tr>
          <th scope="col" className="px-2 py-1.5 text-left">
            <span className="sr-only">{texts.selectHeaderStep.title}</span>
          </th>
          {names.map((name) => (
            <th key={name} scope="col" className="px-2 py-1.5 text-left font-medium">
              {name}
            </th>
          ))}
        </tr>
      }
      row={(index) => (
        <tr
          key={index}
          onClick={() => onSelect(index)}
          className={
            index === selected
              ? 'bg-primary-50 dark:bg-primary-950/40'
              : 'hover:bg-zinc-50 dark:hover:bg-zinc-800/50'
          }
        >
          <td className="px-2 py-1.5">
            <input
              type="radio"
              name="header-row"
              aria-label={texts.selectHeaderStep.row(index + 1)}
              checked={index === selected}
              onChange={() => onSelect(index)}
            />
          </td>
          {names.map((name, c) => (
            <td key={name} className="max-w-48 truncate px-2 py-1.5 whitespace-nowrap">
              {rows[index]![c] ?? ''}
            </td>
          ))}
        </tr>
      )}
    />
  );
}
