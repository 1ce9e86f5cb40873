export { bindEngine, EngineError, loadTimetableEngine } from './timetable-engine';
export type { ModelSource, TimetableEngine } from './timetable-engine';
export * from './types';
