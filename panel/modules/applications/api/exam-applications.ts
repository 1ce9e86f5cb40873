import { formatDateAs } from '@shell/format';
import type { ExportColumn, WorkbookDefinition } from '@shell/export';

export interface ExamRecord {
  id: number;
  name_lastname?: string;
  identity?: string;
  phone?: string;
  created_at?: string;
}

export interface ExamSessionRef {
  name?: string;
  exam_at?: string;
  exam_hour?: string;
}

export interface ExamApplication {
  id: number;
  name_lastname?: string;
  parent_phone?: string;
  exam_session_detail?: ExamSessionRef | null;
  exam_class_detail?: { name?: string } | null;
  created_at?: string;
}

export interface ExamSession {
  id: number;
  name?: string;
  exam_at?: string;
  exam_hour?: string;
  created_at?: string;
  updated_at?: string;
}

export interface OtherApplication {
  id: number;
  name_lastname?: string;
  phone?: string;
  class_detail?: { name?: string } | null;
  created_at?: string;
}

const day = (value: unknown) => (typeof value === 'string' && value ? formatDateAs(value, 'date') : '');

/** "<name> - dd.MM.yyyy - <hour>", or "-" without a session. */
export function sessionLabel(session: ExamSessionRef | null | undefined): string {
  if (!session) return '-';
  return `${session.name ?? ''} - ${day(session.exam_at)} - ${session.exam_hour ?? ''}`;
}

/** The first column of every exam export: the row's position on the page, from 1. */
// eslint-disable-next-line @typescript-eslint/no-explicit-any -- shared by the sheets of every row type
const position: ExportColumn<any> = {
  header: 'ID',
  key: 'position',
  width: 10,
  align: 'right',
  value: (_row, index) => index + 1,
};

export function examRecordsWorkbook(rows: readonly ExamRecord[]): WorkbookDefinition {
  return {
    slug: 'sinav_kayitlari',
    sheets: [
      {
        name: 'Sınav Başvuruları',
        rows,
        columns: [
          position,
          { header: 'Adı Soyadı', key: 'name_lastname', width: 24 },
          { header: 'Telefon', key: 'phone', width: 24 },
          { header: 'T.C. Kimlik', key: 'identity', width: 60 },
          {
            header: 'Kayıt Tarihi',
            key: 'created_at',
            width: 24,
            value: (row: ExamRecord) => day(row.created_at),
          },
        ],
      },
    ],
  };
}

export function examApplicationsWorkbook(rows: readonly ExamApplication[]): WorkbookDefinition {
  return {
    slug: 'sinav_basvurulari',
    sheets: [
      {
        name: 'Sınav Başvuruları',
        rows,
        columns: [
          position,
          { header: 'Adı Soyadı', key: 'name_lastname', width: 24 },
          { header: 'Veli Telefon', key: 'parent_phone', width: 24 },
          {
            header: 'Sınıfı',
            key: 'class',
            width: 60,
            value: (row: ExamApplication) => row.exam_class_detail?.name || '-',
          },
          {
            header: 'Sınav Oturumu',
            key: 'session',
            width: 60,
            value: (row: ExamApplication) => sessionLabel(row.exam_session_detail),
          },
          {
            header: 'Başvuru Tarihi',
            key: 'created_at',
            width: 24,
            value: (row: ExamApplication) => day(row.created_at),
          },
        ],
      },
    ],
  };
}

export function otherApplicationsWorkbook(rows: readonly OtherApplication[]): WorkbookDefinition {
  return {
    slug: 'diğer_basvurular',
    sheets: [
      {
        name: 'Diğer Başvurular',
        rows,
        columns: [
          position,
          { header: 'Adı Soyadı', key: 'name_lastname', width: 24 },
          { header: 'Telefon', key: 'phone', width: 24 },
          {
            header: 'Sınıfı',
            key: 'class',
            width: 60,
            value: (row: OtherApplication) => row.class_detail?.name ?? '',
          },
          {
            header: 'Başvuru Tarihi',
            key: 'created_at',
            width: 24,
            value: (row: OtherApplication) => day(row.created_at),
          },
        ],
      },
    ],
  };
}

/** A session date is refused when it is before today; both are compared as `yyyy-MM-dd` texts. */
export function isPastSessionDate(date: string, today: string): boolean {
  return date !== '' && date < today;
}
