import { formatNumber } from '@shell/format';
import type { GroupAverage, ResultAverages } from '../api/exam-results';

const two = (value: number) => formatNumber(value, { min: 2, max: 2 });

function Rows({ title, groups }: { title: string; groups: readonly GroupAverage[] }) {
  if (groups.length === 0) return null;
  return (
    <>
      {groups.map((g) => (
        <tr key={`${title}-${g.id}`} className="border-t border-app-border">
          <td className="p-2">
            {title}: {g.name || g.id}
          </td>
          <td className="p-2">{g.count}</td>
          <td className="p-2">{two(g.net)}</td>
          <td className="p-2">{two(g.score)}</td>
        </tr>
      ))}
    </>
  );
}

/** Averages of the institution, each class and each branch, beside the ranked list. */
export function GroupAverages({ averages }: { averages: ResultAverages }) {
  if (!averages.institution) return null;
  return (
    <details className="rounded-md border border-app-border p-2">
      <summary className="cursor-pointer font-semibold">Sınıf, şube ve kurum ortalamaları</summary>
      <table className="mt-2 w-full text-sm" aria-label="Ortalamalar">
        <thead>
          <tr className="text-left">
            <th className="p-2">Grup</th>
            <th className="p-2">Öğrenci</th>
            <th className="p-2">Ortalama Net</th>
            <th className="p-2">Ortalama Puan</th>
          </tr>
        </thead>
        <tbody>
          <tr>
            <td className="p-2">Kurum</td>
            <td className="p-2">{averages.institution.count}</td>
            <td className="p-2">{two(averages.institution.net)}</td>
            <td className="p-2">{two(averages.institution.score)}</td>
          </tr>
          <Rows title="Sınıf" groups={averages.classes ?? []} />
          <Rows title="Şube" groups={averages.branches ?? []} />
        </tbody>
      </table>
    </details>
  );
}
