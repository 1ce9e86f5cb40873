export { bindEngine, EngineError, loadTimetableEngine } from './timetable-engine';
export type { TimetableEngine } from './timetable-engine';
export * from './types';
