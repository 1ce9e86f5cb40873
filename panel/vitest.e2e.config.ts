import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vitest/config';

// Browser tests: Playwright (playwright-core) drives Debian's chromium against
// the built panel and the local services started by the global set-up.
export default defineConfig({
  // A test may check the panel's own pure functions against the services (the plan preview).
  resolve: { alias: { '@shell': fileURLToPath(new URL('./shell', import.meta.url)) } },
  test: {
    environment: 'node',
    include: ['e2e/**/*.e2e.ts'],
    passWithNoTests: true,
    testTimeout: 60_000,
    hookTimeout: 120_000,
    fileParallelism: false,
  },
});
