import { defineConfig, mergeConfig } from 'vitest/config';
import viteConfig from '../vite.config';

// Runs the finance report's export figure once; never part of the test suites.
export default mergeConfig(
  viteConfig,
  defineConfig({
    test: {
      environment: 'node',
      include: ['bench/finance-report.figures.ts'],
      testTimeout: 300_000,
    },
  }),
);
