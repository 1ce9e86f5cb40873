export interface Homework {
  id: number;
  lessons?: { name?: string } | null;
  lessons_id?: number | null;
  classes?: { name?: string } | null;
  classes_branch?: { name?: string } | null;
  classes_id?: number | null;
  classes_branch_id?: number | null;
  registration_ids?: number[] | null;
  registration_info?: { name_lastname?: string } | null;
  homework_details?: string;
  homework_time?: string;
  documents?: string[] | null;
  is_evaluated?: boolean;
  join_percentage?: number;
  evaluated_average?: number | null;
  created_at?: string;
  updated_at?: string;
}

export interface GradedStudent {
  id: number;
  unique_id?: string;
  name_lastname?: string;
  documents?: string[];
}

/** Work a student sent for a homework, as the detail page lists it. */
export interface SentWork {
  id: number;
  user_info?: { id?: number; unique_id?: string | null; name_lastname?: string } | null;
  updated_at?: string;
  documents?: string[] | null;
}
