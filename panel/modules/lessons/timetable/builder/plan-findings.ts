// Where the plan check's findings show in the plan step: under the rows they
// name, or above the branch's plan. The findings are the engine's; this only
// decides where each one is drawn.

import type { Finding } from '@shell/engine';
import type { PlanRow } from '../api/document-view';

export interface PlacedFindings {
  /** Findings about the branch as a whole (or the whole timetable). */
  branch: Finding[];
  /** Findings under each row, by row id. */
  rows: Map<string, Finding[]>;
}

const teaches = (row: PlanRow, teacherId: string) =>
  row.teacherId === teacherId || (row.groups ?? []).some((part) => part.teacherId === teacherId);
const uses = (row: PlanRow, roomId: string) =>
  row.roomId === roomId || (row.groups ?? []).some((part) => part.roomId === roomId);

export function placePlanFindings(findings: readonly Finding[], branch: string, rows: readonly PlanRow[]): PlacedFindings {
  const placed: PlacedFindings = { branch: [], rows: new Map() };
  const under = (row: PlanRow, finding: Finding) => {
    const list = placed.rows.get(row.id) ?? [];
    if (!list.includes(finding)) list.push(finding);
    placed.rows.set(row.id, list);
  };
  for (const finding of findings) {
    const sections = finding.sections ?? [];
    if (sections.includes(branch)) {
      const row = finding.rowId ? rows.find((r) => r.id === finding.rowId) : undefined;
      const shared = !row && finding.sharedId ? rows.filter((r) => r.sharedId === finding.sharedId) : [];
      if (row) under(row, finding);
      else if (shared.length > 0) shared.forEach((r) => under(r, finding));
      else placed.branch.push(finding);
    } else if (sections.length === 0) {
      // A teacher's or a room's week: under this branch's rows that it concerns.
      const concerned = finding.teacherId
        ? rows.filter((r) => teaches(r, finding.teacherId!))
        : finding.roomId
          ? rows.filter((r) => uses(r, finding.roomId!))
          : null;
      if (concerned === null) placed.branch.push(finding);
      else concerned.forEach((r) => under(r, finding));
    }
  }
  return placed;
}
