import { describe, expect, it } from 'vitest';
import { normalizePage } from '@shell/api';
import { evaluateRoute, isGradeText, participationBadge, withHomeworkPageCount } from './homework-rules';

describe('homework-rules: participationBadge', () => {
  it.each([
    [80, '%80,00', 'success'],
    [79.99, '%79,99', 'primary'],
    [undefined, '%0,00', 'primary'],
  ])('%s', (value, text, tone) => {
    expect(participationBadge(value)).toEqual({ text, tone });
  });
});

describe('homework-rules: evaluateRoute', () => {
  it.each([
    [{ id: 7, registration_ids: [12, 15] }, '/homework/evaluate/7/12,15'],
    [{ id: 7, registration_ids: [], classes_id: 3, classes_branch_id: 9 }, '/homework/evaluate/7/3/9'],
  ])('%j', (homework, route) => {
    expect(evaluateRoute(homework)).toBe(route);
  });
});

describe('homework-rules: isGradeText', () => {
  it.each([
    ['', true],
    ['100', true],
    ['-2.5', true],
    ['1.1234567890', true],
    ['1.12345678901', false],
    ['1,5', false],
    ['abc', false],
    ['1.', false],
    ['--1', false],
  ])('%j', (text, valid) => {
    expect(isGradeText(text)).toBe(valid);
  });
});

describe('homework-rules: withHomeworkPageCount', () => {
  const body = { results: [], page: 1, limit: 10, totalResults: 45, totalPages: 5 };
  it.each([
    ['a numeric totalHomeworks wins', { ...body, totalHomeworks: 7 }, 7],
    ['zero is a count too', { ...body, totalHomeworks: 0 }, 0],
    ['text is not a count', { ...body, totalHomeworks: '7' }, 5],
    ['absent keeps the envelope', body, 5],
  ])('%s', (_name, answer, pages) => {
    expect(withHomeworkPageCount(normalizePage(answer), answer).totalPages).toBe(pages);
  });
});
