// The time zone is set before any date is made; each test file runs in its own worker.
process.env.TZ = 'America/New_York';

const { describeDatesIn } = await import('./testing/date-suite');
describeDatesIn('America/New_York', 300);
export {};
