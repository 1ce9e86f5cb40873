import type { ReactNode } from 'react';

export interface PrintTableColumn<Row> {
  key: string;
  header: ReactNode;
  cell: (row: Row, index: number) => ReactNode;
  align?: 'left' | 'right' | 'center';
}

export interface PrintTableProps<Row> {
  columns: readonly PrintTableColumn<Row>[];
  rows: readonly Row[];
  rowKey?: (row: Row, index: number) => string | number;
}

const alignClass = { left: 'text-left', right: 'text-right', center: 'text-center' } as const;

/** A table whose header repeats on every printed page and whose rows never break across pages. */
export function PrintTable<Row>({ columns, rows, rowKey }: PrintTableProps<Row>) {
  return (
    <table className="mb-4 w-full border-collapse text-xs">
      <thead className="[display:table-header-group]">
        <tr>
          {columns.map((column) => (
            <th
              key={column.key}
              className={`border border-zinc-400 bg-zinc-100 px-2 py-1 font-semibold ${alignClass[column.align ?? 'left']}`}
            >
              {column.header}
            </th>
          ))}
        </tr>
      </thead>
      <tbody>
        {rows.map((row, index) => (
          <tr key={rowKey ? rowKey(row, index) : index} className="[break-inside:avoid]">
            {columns.map((column) => (
              <td
                key={column.key}
                className={`border border-zinc-300 px-2 py-1 ${alignClass[column.align ?? 'left']}`}
              >
                {column.cell(row, index)}
              </td>
            ))}
          </tr>
        ))}
      </tbody>
    </table>
  );
}
