export interface Employee {
  id: number;
  unique_id?: string;
  name?: string;
  surname?: string;
  name_lastname?: string;
  identity?: string;
  phone?: string;
  email?: string;
  job_id?: number;
  job_name?: string;
  major_id?: number | null;
  major_name?: string;
  is_active?: boolean;
  created_at?: string;
  updated_at?: string;
  [key: string]: unknown;
}

export interface NamedRow {
  id: number;
  name?: string;
  created_at?: string;
  updated_at?: string;
  [key: string]: unknown;
}

/** The duty of a teacher: the timetable offers only these staff for lessons. */
export const TEACHER_JOB_ID = 1;
