import { CartesianGrid, Legend, Line, LineChart, Tooltip, XAxis, YAxis } from 'recharts';
import { TOTAL_NET_KEY, type HistoryView } from '../api/history';

const COLORS = ['#2563eb', '#16a34a', '#dc2626', '#9333ea', '#ea580c', '#0891b2', '#ca8a04', '#db2777'];

const two = (value: unknown) => (typeof value === 'number' ? value.toFixed(2) : String(value ?? ''));

interface ChartProps {
  view: HistoryView;
  /** Texts of the chart (ASCII in the export). */
  text?: (value: string) => string;
  width?: number;
}

/** Nets per lesson and the total net over the read dates. */
export function NetChart({ view, text = (v) => v, width = 760 }: ChartProps) {
  return (
    <LineChart
      width={width}
      height={300}
      data={view.netPoints}
      margin={{ top: 10, right: 20, bottom: 30, left: 10 }}
    >
      <CartesianGrid strokeDasharray="3 3" />
      <XAxis dataKey="date" label={{ value: text('Sınav Tarihi'), position: 'insideBottom', offset: -20 }} />
      <YAxis
        domain={[0, 'auto']}
        tickCount={6}
        label={{ value: text('Net Sayısı'), angle: -90, position: 'insideLeft' }}
      />
      <Tooltip formatter={(value) => `${two(value)} Net`} />
      <Legend verticalAlign="top" />
      {view.lessons.map((lesson, index) => (
        <Line
          key={lesson.key}
          type="monotone"
          dataKey={lesson.key}
          name={text(lesson.name)}
          stroke={COLORS[index % COLORS.length]}
          isAnimationActive={false}
        />
      ))}
      <Line
        type="monotone"
        dataKey={TOTAL_NET_KEY}
        name="Toplam Net"
        stroke="#111827"
        strokeWidth={2}
        isAnimationActive={false}
      />
    </LineChart>
  );
}

/** The scores over the read dates. */
export function ScoreChart({ view, text = (v) => v, width = 760 }: ChartProps) {
  return (
    <LineChart
      width={width}
      height={300}
      data={view.scorePoints}
      margin={{ top: 10, right: 20, bottom: 30, left: 10 }}
    >
      <CartesianGrid strokeDasharray="3 3" />
      <XAxis dataKey="date" label={{ value: text('Sınav Tarihi'), position: 'insideBottom', offset: -20 }} />
      <YAxis domain={[0, 'auto']} label={{ value: 'Puan', angle: -90, position: 'insideLeft' }} />
      <Tooltip formatter={(value) => `${two(value)} Puan`} />
      <Legend verticalAlign="top" />
      <Line type="monotone" dataKey="score" name="Toplam Puan" stroke="#2563eb" isAnimationActive={false} />
    </LineChart>
  );
}
