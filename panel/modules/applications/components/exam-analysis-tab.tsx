import { useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { formatDateAs, formatPercent } from '@shell/format';
import { useCompanyScope } from '@shell/session';
import { Badge, Card, CardContent, CardHeader, CardTitle, EmptyState, Spinner } from '@shell/ui';
import { DataTable, LoadError, column } from '@shell/table';
import { examAnalysisOptions, isAnalysableStudent } from '../api/exam-analysis-calls';
import {
  analysisSections,
  examAnalysisSummary,
  type ExamRow,
  type SubjectStat,
} from '../api/registration-detail';

/** The student's optical exams as the OMR service analyses them, with the written analysis as an accordion. */
export function ExamAnalysisTab({ studentId }: { studentId: number }) {
  const { companyId } = useCompanyScope();
  const valid = isAnalysableStudent(studentId);
  const analysis = useQuery(examAnalysisOptions(companyId, studentId));
  const [open, setOpen] = useState(0);
  if (!valid) {
    return (
      <EmptyState
        title="Öğrenci ID Gerekli"
        description={
          <>
            Bu sayfayı görüntülemek için URL&apos;de student_id parametresi belirtilmelidir.
            <br />
            Örnek: ?student_id=123
          </>
        }
      />
    );
  }
  if (analysis.isLoading) return <Spinner />;
  if (analysis.isError) return <LoadError onRetry={() => void analysis.refetch()} />;
  const data = analysis.data ?? {};
  const exams = Array.isArray(data.student_exams) ? data.student_exams : [];
  if (exams.length === 0) {
    return (
      <EmptyState
        title="Sınav Verisi Bulunamadı"
        description="Bu öğrenci için analiz edilecek sınav verisi bulunmuyor."
      />
    );
  }
  const sections = analysisSections(data.ai_analysis?.analysis ?? '');
  const summary = examAnalysisSummary(exams);
  const box = (label: string, value: string | number) => (
    <Card>
      <CardContent className="pt-4">
        <p className="text-xs text-app-muted">{label}</p>
        <p className="text-lg font-semibold">{value}</p>
      </CardContent>
    </Card>
  );
  return (
    <div className="flex flex-col gap-4">
      <div className="grid grid-cols-2 gap-3 md:grid-cols-4">
        {box('Toplam Sınav', data.total_exams ?? exams.length)}
        {box('Ortalama Başarı', `${summary.averageSuccess}%`)}
        {box('Ortalama Puan', summary.averageScore)}
        {box('Analiz Yaşı (Gün)', data.cache_age_days ?? 0)}
      </div>
      <Badge tone="neutral">{data.total_exams ?? exams.length} Sınav</Badge>
      <DataTable<SubjectStat>
        label="Ders Bazında İstatistikler"
        title="Ders Bazında İstatistikler"
        header={<p className="text-xs text-app-muted">Tüm sınavlardan hesaplanan veriler</p>}
        data={summary.subjects}
        rowId={(row) => row.subject}
        pageSizes={false}
        columns={[
          column.text<SubjectStat>('subject', 'Ders', {
            value: (row) => row.subject.toLocaleUpperCase('tr'),
          }),
          column.number<SubjectStat>('total', 'Toplam Soru'),
          column.number<SubjectStat>('correct', 'Doğru'),
          column.number<SubjectStat>('incorrect', 'Yanlış'),
          column.number<SubjectStat>('blank', 'Boş'),
          column.custom<SubjectStat>('successRate', 'Başarı Oranı', {
            render: (row) => (
              <div className="flex items-center gap-2">
                <div
                  role="meter"
                  aria-label={`${row.subject.toLocaleUpperCase('tr')} başarı oranı`}
                  aria-valuemin={0}
                  aria-valuemax={100}
                  aria-valuenow={row.successRate}
                  className="h-2 w-20 overflow-hidden rounded bg-app-border"
                >
                  <div className="h-full bg-accent" style={{ width: `${row.successRate}%` }} />
                </div>
                <span>{formatPercent(row.successRate)}</span>
              </div>
            ),
          }),
          column.custom<SubjectStat>('averageScore', 'Ortalama Puan', {
            align: 'end',
            render: (row) => row.averageScore.toFixed(2),
          }),
        ]}
      />
      {sections.length > 0 ? (
        <Card>
          <CardHeader className="flex flex-row items-center gap-2">
            <CardTitle>Yapay Zeka Analizi</CardTitle>
            {data.ai_analysis?.analysis_timestamp ? (
              <span className="text-xs text-app-muted">
                {formatDateAs(data.ai_analysis.analysis_timestamp, 'date')}
              </span>
            ) : null}
            {data.is_cached ? <Badge tone="neutral">Önbellekli</Badge> : null}
          </CardHeader>
          <CardContent className="flex flex-col gap-2">
            {sections.map((section, index) => (
              <div key={`${section.title}-${index}`} className="rounded border border-app-border">
                <button
                  type="button"
                  aria-expanded={open === index}
                  className="w-full px-3 py-2 text-left font-medium"
                  onClick={() => setOpen(index)}
                >
                  {section.title}
                </button>
                {open === index ? (
                  <div className="px-3 pb-3 text-sm">
                    {section.paragraphs.map((paragraph) => (
                      <p key={paragraph}>{paragraph}</p>
                    ))}
                    {section.bullets.length ? (
                      <ul className="list-disc pl-5">
                        {section.bullets.map((bullet) => (
                          <li key={bullet}>{bullet}</li>
                        ))}
                      </ul>
                    ) : null}
                  </div>
                ) : null}
              </div>
            ))}
          </CardContent>
        </Card>
      ) : null}
      <DataTable<ExamRow>
        label="Son Sınavlar"
        title="Son Sınavlar"
        header={<p className="text-xs text-app-muted">En son yapılan sınavların detayları</p>}
        data={summary.recent}
        rowId={(_row, index) => String(index)}
        pageSizes={false}
        columns={[
          column.custom<ExamRow>('name', 'Sınav Adı', {
            value: (row) => row.name,
            render: (row) => (
              <div className="flex flex-col">
                <span>{row.name}</span>
                {row.exam_code ? <span className="text-xs text-app-muted">Kod: {row.exam_code}</span> : null}
              </div>
            ),
          }),
          column.custom<ExamRow>('score', 'Puan', { align: 'end', render: (row) => row.score.toFixed(2) }),
          column.text<ExamRow>('examType', 'Sınav Tipi'),
          column.date<ExamRow>('created_at', 'Tarih'),
          column.custom<ExamRow>('status', 'Durum', { render: () => 'Tamamlandı' }),
        ]}
      />
    </div>
  );
}
