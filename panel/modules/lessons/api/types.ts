export interface ClassRow {
  id: number;
  name?: string;
  created_at?: string;
  updated_at?: string;
  [key: string]: unknown;
}

export interface BranchRow {
  id: number;
  name?: string;
  classes_id?: number | string;
  class?: { id?: number; name?: string } | null;
  created_at?: string;
  updated_at?: string;
  [key: string]: unknown;
}

export interface LessonRow {
  id: number;
  name?: string;
  shortcode?: string;
  created_at?: string;
  updated_at?: string;
  [key: string]: unknown;
}
