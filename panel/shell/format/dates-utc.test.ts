// The time zone is set before any date is made; each test file runs in its own worker.
process.env.TZ = 'UTC';

const { describeDatesIn } = await import('./testing/date-suite');
describeDatesIn('UTC', 0);
export {};
