export { default as routes } from './routes';
export {
  lessonsScore,
  normalizeBooklet,
  scoreSheet,
  sheetScore,
  wrongAnswerFactor,
  type AnswerKeyEntry,
  type FieldBlock,
  type LessonResult,
  type ResultRecord,
  type SheetScore,
} from './api/exam-scoring';
export { datAnswerKey, datLessonBlocks, type DatLessonBlock, type DatParseResult } from './api/dat-lessons';
