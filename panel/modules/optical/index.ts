export { default as routes } from './routes';
export {
  lessonsScore,
  nameSimilarity,
  normalizeBooklet,
  normalizeName,
  rawReadName,
  readName,
  scoreSheet,
  sheetScore,
  suggestions,
  wrongAnswerFactor,
  type StudentOption,
  type AnswerKeyEntry,
  type FieldBlock,
  type LessonResult,
  type ResultRecord,
  type SheetScore,
} from './api/exam-scoring';
export { datAnswerKey, datLessonBlocks, type DatLessonBlock, type DatParseResult } from './api/dat-lessons';
