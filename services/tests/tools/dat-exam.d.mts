// Types of dat-exam.mjs for the panel's browser tests.
interface HttpClient {
  get(path: string, config?: unknown): Promise<{ status: number; data: any }>;
  post(path: string, body: unknown, config?: unknown): Promise<{ status: number; data: any }>;
}

export const KEY_A: { türkçe: string; matematik: string };
export const KEY_B: { türkçe: string; matematik: string };
export function answers(key: string, correct: number, wrong: number): string;
export interface DatSheet {
  name: string;
  tc?: string;
  booklet: string;
  lessons: { türkçe: string; matematik: string };
}
export function readDatExam(input: {
  omr: HttpClient;
  auth: unknown;
  company: number;
  name: string;
  sheets: DatSheet[];
  keyB?: boolean;
}): Promise<number>;
export function examResults(input: { omr: HttpClient; auth: unknown; company: number; examId: number }): Promise<any[]>;
