// The time zone is set before any date is made; each test file runs in its own worker.
process.env.TZ = 'Europe/Istanbul';

const { describeDatesIn } = await import('./testing/date-suite');
describeDatesIn('Europe/Istanbul', -180);
export {};
