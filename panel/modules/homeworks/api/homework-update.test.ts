import { describe, expect, it } from 'vitest';
import { homeworkUpdateBody, type HomeworkEdit } from './homeworks';
import type { Homework } from './types';

const values: HomeworkEdit = {
  lessons_id: 4,
  classes_id: 2,
  classes_branch_id: 8,
  homework_details: '<p>Yeni açıklama</p>',
  homework_time: '2026-12-30T17:00:00.000Z',
  addresses: [],
};
const loaded: Homework = { id: 7, lessons_id: 1, classes_id: 1, classes_branch_id: 3, documents: null };

describe('homeworkUpdateBody', () => {
  it.each([
    ['no documents before, none now: null', null, [], null],
    ['none before, one uploaded', null, ['/f/a.pdf'], ['/f/a.pdf']],
    ['every document dropped: an empty list', ['/f/a.pdf'], [], []],
  ])('%s', (_name, before, addresses, sent) => {
    const body = homeworkUpdateBody({ ...loaded, documents: before }, { ...values, addresses }, 5);
    expect(body.documents).toEqual(sent);
  });

  it('sends the homework as loaded with the edited fields and the institution', () => {
    expect(homeworkUpdateBody(loaded, values, 5)).toMatchObject({
      id: 7,
      lessons_id: 4,
      classes_id: 2,
      classes_branch_id: 8,
      homework_details: '<p>Yeni açıklama</p>',
      homework_time: '2026-12-30T17:00:00.000Z',
      company_id: 5,
    });
  });

  it('keeps an individual homework without a class', () => {
    const individual = { ...loaded, classes_id: null, classes_branch_id: null, registration_ids: [12] };
    expect(homeworkUpdateBody(individual, values, 5)).toMatchObject({
      classes_id: null,
      classes_branch_id: null,
    });
  });
});
