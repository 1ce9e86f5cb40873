import { describe, expect, it } from 'vitest';
import { evaluateRoute, isGradeText, participationBadge } from './homework-rules';

describe('homework-rules: participationBadge', () => {
  it.each([
    [80, '%80.00', 'success'],
    [79.99, '%79.99', 'primary'],
    [undefined, '%0.00', 'primary'],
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
