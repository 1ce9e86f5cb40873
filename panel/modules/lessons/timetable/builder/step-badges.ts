// The badge beside each step of the builder, from what the checks found.

export type StepId = 'settings' | 'plans' | 'teachers' | 'program' | 'save';

export const STEPS: { id: StepId; label: string; hint: string }[] = [
  {
    id: 'settings',
    label: '1. Genel Ayarlar',
    hint: 'Okulun hangi günler ve hangi saatlerde ders yaptığını belirleyin. Diğer adımlar bu ayarlara göre çalışır.',
  },
  {
    id: 'plans',
    label: '2. Ders Planı',
    hint: 'Her şubenin haftalık derslerini, öğretmenini ve saatini girin. Benzer şubelerde planı kopyalayarak hızlanın.',
  },
  {
    id: 'teachers',
    label: '3. Öğretmenler',
    hint: 'Öğretmenlerin derse giremeyeceği saatleri ve sınırlarını işaretleyin. Otomatik oluşturma bunlara uyar.',
  },
  {
    id: 'program',
    label: '4. Program',
    hint: 'Programı otomatik oluşturun, sonra sürükleyip bırakarak düzeltin. Sorunlar listesi neyin eksik ya da hatalı olduğunu söyler.',
  },
  {
    id: 'save',
    label: '5. Kaydet ve Yazdır',
    hint: 'Durumu gözden geçirin, programı kaydedin ve şube ya da öğretmen programlarını yazdırın.',
  },
];

export interface StepFacts {
  /** Work days were derived on load and not confirmed yet. */
  workDaysUnconfirmed: boolean;
  workDays: number;
  periods: number;
  planErrors: number;
  branchesWithoutPlan: number;
  teachersOverLimit: number;
  scheduleErrors: number;
  missingHours: number;
  placedHours: number;
  dirty: boolean;
}

export type BadgeTone = 'success' | 'warning' | 'danger' | 'neutral';
export interface StepBadge {
  text: string;
  tone: BadgeTone;
}

export function stepBadges(facts: StepFacts): Record<StepId, StepBadge | null> {
  const settings: StepBadge = facts.workDaysUnconfirmed
    ? { text: 'onay bekliyor', tone: 'warning' }
    : facts.workDays > 0 && facts.periods > 0
      ? { text: 'tamam', tone: 'success' }
      : { text: 'eksik', tone: 'danger' };
  const plans: StepBadge =
    facts.planErrors > 0
      ? { text: `${facts.planErrors} hata`, tone: 'danger' }
      : facts.branchesWithoutPlan > 0
        ? { text: `${facts.branchesWithoutPlan} şubenin planı eksik`, tone: 'warning' }
        : { text: 'tamam', tone: 'success' };
  const teachers: StepBadge | null =
    facts.teachersOverLimit > 0 ? { text: `${facts.teachersOverLimit} öğretmen sınırı aşıyor`, tone: 'warning' } : null;
  const program: StepBadge | null =
    facts.scheduleErrors > 0
      ? { text: `${facts.scheduleErrors} hata`, tone: 'danger' }
      : facts.missingHours > 0
        ? { text: `${facts.missingHours} saat yerleşmedi`, tone: 'warning' }
        : facts.placedHours > 0
          ? { text: 'tamam', tone: 'success' }
          : null;
  const save: StepBadge | null = facts.dirty ? { text: 'kaydedilmedi', tone: 'warning' } : null;
  return { settings, plans, teachers, program, save };
}

/** "2 hata, 3 uyarı", or "Sorun yok". */
export function findingCounts(findings: readonly { severity: string }[]): string {
  const errors = findings.filter((f) => f.severity === 'error').length;
  const warnings = findings.length - errors;
  const parts = [errors > 0 ? `${errors} hata` : '', warnings > 0 ? `${warnings} uyarı` : ''].filter(Boolean);
  return parts.length > 0 ? parts.join(', ') : 'Sorun yok';
}
