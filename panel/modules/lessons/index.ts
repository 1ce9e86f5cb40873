export { default as routes } from './routes';
export { lessonsOptions, useLessons } from './api/catalogue';
export type { BranchRow, ClassRow, LessonRow } from './api/types';
