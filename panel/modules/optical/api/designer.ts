/** The optical form designer's model and its geometry: all pure, all in page pixels. */

export type BlockKind = 'question' | 'identity' | 'name' | 'booklet';
export type Direction = 'horizontal' | 'vertical';

export interface Block {
  key: string;
  kind: BlockKind;
  label: string;
  origin: [number, number];
  bubblesGap: number;
  labelsGap: number;
  fieldCount: number;
  bubbleCount: number;
  direction: Direction;
  confidence?: number;
  coefficient?: string;
}

export interface PageGeometry {
  dims: [number, number];
  bubble: [number, number];
}

export interface Alignment {
  mode: 'markers' | 'reference';
  markerPath: string | null;
  pageCropped: boolean;
}

export interface Rect {
  x: number;
  y: number;
  w: number;
  h: number;
}

export const KINDS: readonly { value: BlockKind; label: string; hint: string }[] = [
  { value: 'question', label: 'Ders (Soru Alanı)', hint: 'Öğrencinin cevapları' },
  { value: 'identity', label: 'TC / Öğrenci No', hint: 'Rakam kolonları' },
  { value: 'name', label: 'Ad Soyad', hint: 'Harf kolonları' },
  { value: 'booklet', label: 'Kitapçık Türü', hint: 'A / B / C' },
];

export const kindLabel = (kind: BlockKind) => KINDS.find((k) => k.value === kind)?.label ?? kind;

export const MIN_REGION = 15;
export const UNCERTAIN_BELOW = 0.85;

/** The rectangle a block's bubbles cover (rule 1). */
export function blockRect(block: Block, [bw, bh]: [number, number]): Rect {
  const vertical = block.direction === 'vertical';
  const along = block.bubblesGap * (block.bubbleCount - 1) + (vertical ? bh : bw);
  const across = block.labelsGap * (block.fieldCount - 1) + (vertical ? bw : bh);
  return {
    x: block.origin[0],
    y: block.origin[1],
    w: vertical ? across : along,
    h: vertical ? along : across,
  };
}

/** A pointer position in page pixels, clamped to the page (rule 2). */
export function screenToPage(
  pointer: { x: number; y: number },
  box: { left: number; top: number; width: number },
  [pw, ph]: [number, number],
): [number, number] {
  if (box.width <= 0) return [0, 0];
  const scale = pw / box.width;
  const clamp = (v: number, max: number) => Math.min(Math.max(v, 0), max);
  return [clamp((pointer.x - box.left) * scale, pw), clamp((pointer.y - box.top) * scale, ph)];
}

/** The rectangle between two pointer positions; a region only when both sides reach 15 (rule 3). */
export function dragRect(a: [number, number], b: [number, number]): { rect: Rect; isRegion: boolean } {
  const rect = {
    x: Math.min(a[0], b[0]),
    y: Math.min(a[1], b[1]),
    w: Math.abs(a[0] - b[0]),
    h: Math.abs(a[1] - b[1]),
  };
  return { rect, isRegion: rect.w >= MIN_REGION && rect.h >= MIN_REGION };
}

/** A rectangle as percentages of the page, for drawing over the image (rule 4). */
export function percentBox(rect: Rect, [pw, ph]: [number, number]) {
  return {
    left: `${(rect.x / pw) * 100}%`,
    top: `${(rect.y / ph) * 100}%`,
    width: `${(rect.w / pw) * 100}%`,
    height: `${(rect.h / ph) * 100}%`,
  };
}

/** The last block whose rectangle holds the point, edges included (rule 5). */
export function pickBlock(blocks: readonly Block[], point: [number, number], bubble: [number, number]) {
  for (let i = blocks.length - 1; i >= 0; i -= 1) {
    const r = blockRect(blocks[i]!, bubble);
    if (point[0] >= r.x && point[0] <= r.x + r.w && point[1] >= r.y && point[1] <= r.y + r.h)
      return blocks[i];
  }
  return undefined;
}

const round1 = (value: number) => Math.round(value * 10) / 10;

/** A count typed by the user, with the gap rescaled so the block keeps its span (rule 6). */
export function changeCount(block: Block, which: 'fieldCount' | 'bubbleCount', typed: unknown): Block {
  const number = Math.trunc(Number(typed));
  const next = Number.isFinite(number) && number >= 1 ? number : 1;
  const old = block[which];
  const gapKey = which === 'fieldCount' ? 'labelsGap' : 'bubblesGap';
  const gap = old > 1 && next > 1 ? round1((block[gapKey] * (old - 1)) / (next - 1)) : block[gapKey];
  return { ...block, [which]: next, [gapKey]: gap };
}

/** A kind change, turning the block when the kind reads the other way (rule 7). */
export function changeKind(block: Block, kind: BlockKind): Block {
  const turn =
    ((kind === 'identity' || kind === 'name') && block.direction === 'horizontal') ||
    ((kind === 'question' || kind === 'booklet') &&
      block.direction === 'vertical' &&
      block.kind !== 'question');
  if (!turn) return { ...block, kind };
  return {
    ...block,
    kind,
    direction: block.direction === 'horizontal' ? 'vertical' : 'horizontal',
    fieldCount: block.bubbleCount,
    bubbleCount: block.fieldCount,
    bubblesGap: block.labelsGap,
    labelsGap: block.bubblesGap,
  };
}

export const isUncertain = (block: Block) =>
  block.confidence !== undefined && block.confidence < UNCERTAIN_BELOW;

/** "Ders", "Soru" and "Alan" of the summary (rule 9). */
export function summary(blocks: readonly Block[]) {
  const questions = blocks.filter((b) => b.kind === 'question');
  return {
    lessons: questions.length,
    questions: questions.reduce((total, b) => total + b.fieldCount, 0),
    areas: blocks.length,
  };
}

/** Whether the draft may be saved (rule 10). */
export function canSave(name: string, blocks: readonly Block[], readOnly: boolean) {
  const questions = blocks.filter((b) => b.kind === 'question');
  return (
    !readOnly && name.trim() !== '' && questions.length > 0 && questions.every((b) => b.label.trim() !== '')
  );
}

let counter = 0;
export const newBlockKey = () => `b${Date.now()}_${(counter += 1)}`;

/** The design as saved: blocks without their local key and confidence. */
export function designOf(
  page: PageGeometry,
  blocks: readonly Block[],
  image: { url: string; path: string },
  alignment: Alignment,
) {
  return {
    pageDimensions: page.dims,
    bubbleDimensions: page.bubble,
    blocks: blocks.map(({ key: _key, confidence: _confidence, coefficient, ...rest }) =>
      coefficient?.trim() ? { ...rest, coefficient } : rest,
    ),
    normalizedImage: image.url,
    normalizedPath: image.path,
    alignment: alignment.mode === 'markers' ? 'markers' : 'reference',
    markerPath: alignment.markerPath,
    pageCropped: alignment.pageCropped,
  };
}
