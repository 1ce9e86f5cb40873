// Runs axe-core (the pinned npm package) inside a page and keeps the findings that block users.
import { readFile } from 'node:fs/promises';
import { createRequire } from 'node:module';
import type { Page } from 'playwright-core';

const require = createRequire(import.meta.url);
let source: Promise<string> | null = null;

export interface Finding {
  screen: string;
  rule: string;
  impact: string;
  help: string;
  targets: string[];
}

/** WCAG 2.1 A and AA, the level the panel is held to. */
const TAGS = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'];
/**
 * Structure a screen-reader user moves by, held whatever axe rates them: no skipped heading level
 * and no two landmarks of one kind without names that tell them apart.
 */
const STRUCTURE_RULES = ['heading-order', 'landmark-unique'];

interface AxeResult {
  violations: Array<{
    id: string;
    impact: string | null;
    help: string;
    nodes: Array<{ target: unknown[]; failureSummary?: string }>;
  }>;
}

/** The critical and serious findings on what the page shows now, named after the screen. */
export async function auditPage(page: Page, screen: string): Promise<Finding[]> {
  source ??= readFile(require.resolve('axe-core/axe.min.js'), 'utf8');
  const script = await source;
  if (!(await page.evaluate(() => 'axe' in window))) await page.addScriptTag({ content: script });
  // Colours are measured at rest: wait for the finite animations (dialogs sliding in) to end.
  await page.evaluate(() =>
    Promise.all(
      document
        .getAnimations()
        .filter((animation) => animation.effect?.getTiming().iterations !== Infinity)
        .map((animation) => animation.finished.catch(() => undefined)),
    ),
  );
  const [result, structure] = await page.evaluate(
    async ([tags, rules]) => {
      const axe = (window as unknown as { axe: { run: (ctx: unknown, opts: unknown) => Promise<unknown> } })
        .axe;
      // One run at a time: axe refuses a second run while one is going.
      const wcag = await axe.run(document, {
        runOnly: { type: 'tag', values: tags },
        resultTypes: ['violations'],
      });
      const held = await axe.run(document, {
        runOnly: { type: 'rule', values: rules },
        resultTypes: ['violations'],
      });
      return [wcag, held];
    },
    [TAGS, STRUCTURE_RULES] as const,
  );
  return [
    ...(result as AxeResult).violations.filter(
      (violation) => violation.impact === 'critical' || violation.impact === 'serious',
    ),
    ...(structure as AxeResult).violations,
  ].map((violation) => ({
    screen,
    rule: violation.id,
    impact: violation.impact ?? '',
    help: violation.help,
    targets: violation.nodes
      .slice(0, 5)
      .map((node) => `${node.target.join(' ')}${node.failureSummary ? ` — ${node.failureSummary}` : ''}`),
  }));
}
