import { Suspense, useState } from 'react';
import { toast } from '@shell/api';
import { SpreadsheetImportDialog, type ImportField } from '@shell/spreadsheet-import';
import { Button } from '@shell/ui';
import type { ExamStudent } from '../api/general-exams';
import { importedGrades, type ImportedGrade } from '../api/grade-import';

const fields: ImportField[] = [
  {
    label: 'Öğrenci No',
    key: 'unique_id',
    fieldType: { type: 'input' },
    alternateMatches: ['öğrenci numarası', 'numara', 'no'],
  },
  {
    label: 'Öğrenci Adı',
    key: 'name_lastname',
    fieldType: { type: 'input' },
    alternateMatches: ['adı soyadı', 'ad soyad'],
  },
  {
    label: 'Not',
    key: 'note',
    fieldType: { type: 'input' },
    alternateMatches: ['puan'],
    validations: [
      { rule: 'required', errorMessage: 'Not girin.' },
      { rule: 'regex', value: '^\\s*\\d{1,3}([.,]\\d{1,10})?\\s*$', errorMessage: 'Not bir sayı olmalıdır.' },
    ],
  },
  {
    label: 'Değerlendirme',
    key: 'description',
    fieldType: { type: 'input' },
    alternateMatches: ['açıklama'],
  },
];

interface GradeImportProps {
  students: readonly ExamStudent[];
  isLocked: (student: ExamStudent) => boolean;
  onImport: (rows: ImportedGrade[]) => void;
}

/** Grades read from a spreadsheet into the table, for the user to check and save. */
export function GradeImport({ students, isLocked, onImport }: GradeImportProps) {
  const [open, setOpen] = useState(false);
  return (
    <>
      <Button variant="outline" onClick={() => setOpen(true)}>
        Notları Excel'den Aktar
      </Button>
      {open ? (
        <Suspense fallback={null}>
          <SpreadsheetImportDialog
            open
            fields={fields}
            maxRecords={2000}
            onClose={() => setOpen(false)}
            onSubmit={async (result) => {
              const imported = importedGrades(students, result.validData, isLocked);
              onImport(imported.rows);
              toast.success(
                `${imported.rows.length} öğrencinin notu tabloya aktarıldı; kaydetmeyi unutmayın.`,
              );
              if (imported.unmatched > 0)
                toast.warning(`${imported.unmatched} satır hiçbir öğrenciyle eşleşmedi.`);
              if (imported.locked > 0)
                toast.warning(
                  `${imported.locked} öğrencinin değerlendirmesi tamamlandığı için değiştirilmedi.`,
                );
              setOpen(false);
              return Promise.resolve();
            }}
          />
        </Suspense>
      ) : null}
    </>
  );
}
