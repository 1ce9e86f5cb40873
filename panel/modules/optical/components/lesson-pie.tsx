import { Cell, Legend, Pie, PieChart } from 'recharts';
import type { LessonResult } from '../api/exam-scoring';

const SLICES = [
  { key: 'correct', name: 'Doğru', color: '#16a34a' },
  { key: 'blank', name: 'Boş', color: '#eab308' },
  { key: 'incorrect', name: 'Yanlış', color: '#dc2626' },
] as const;

/** One lesson's correct, blank and wrong answers as a pie, counts on the slices, legend below. */
export function LessonPie({ title, lesson }: { title: string; lesson: LessonResult }) {
  const data = SLICES.map((slice) => ({
    name: slice.name,
    value: lesson[slice.key].count,
    color: slice.color,
  }));
  return (
    <figure className="flex flex-col items-center" aria-label={`${title} grafiği`}>
      <figcaption className="font-semibold">{title}</figcaption>
      <PieChart width={220} height={220}>
        <Pie
          data={data}
          dataKey="value"
          nameKey="name"
          outerRadius={70}
          isAnimationActive={false}
          label={({ value }: { value?: number }) => (value ? String(Math.round(value)) : '')}
        >
          {data.map((slice) => (
            <Cell key={slice.name} fill={slice.color} />
          ))}
        </Pie>
        <Legend verticalAlign="bottom" />
      </PieChart>
    </figure>
  );
}
