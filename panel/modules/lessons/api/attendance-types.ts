export interface RollCallStudent {
  id: number;
  name_lastname?: string;
  branch?: { id?: number; name?: string } | null;
  parent_phone?: string;
  user?: { notification_token?: string | null } | null;
  written?: boolean;
  remaining_lessons?: number;
}

export interface BriefStudent {
  id: number;
  identity?: string;
  name_lastname?: string;
  parent_phone?: string;
}

export interface PastRollCall {
  id?: number;
  examination_date: string;
  examination_count?: number;
  income_count?: number;
  registration?: BriefStudent[];
  income?: BriefStudent[];
}

export interface AbsenceRow {
  registration_id: number;
  registration_info?: { name_lastname?: string; unique_id?: string };
  classes_info?: { name?: string };
  branch_info?: { name?: string };
  record_count?: number;
  examination_dates?: string[];
}
