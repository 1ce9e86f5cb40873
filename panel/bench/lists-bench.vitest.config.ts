import { defineConfig, mergeConfig } from 'vitest/config';
import viteConfig from '../vite.config';

// Runs the list and import figures once; never part of the test suites.
export default mergeConfig(
  viteConfig,
  defineConfig({
    test: {
      environment: 'happy-dom',
      include: ['bench/lists.figures.tsx'],
      testTimeout: 300_000,
    },
  }),
);
