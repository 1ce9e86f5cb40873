import js from '@eslint/js';
import tseslint from 'typescript-eslint';
import reactHooks from 'eslint-plugin-react-hooks';
import importPlugin from 'eslint-plugin-import';
import checkFile from 'eslint-plugin-check-file';
import { readdirSync, existsSync } from 'node:fs';

// One zone per module: a module may not import another module's internals,
// only what that module exports from its index.ts.
const modules = existsSync('modules')
  ? readdirSync('modules', { withFileTypes: true })
      .filter((d) => d.isDirectory())
      .map((d) => d.name)
  : [];
const moduleZones = modules.map((name) => ({
  target: `./modules/${name}`,
  from: './modules',
  except: [`./${name}`, ...modules.filter((m) => m !== name).map((m) => `./${m}/index.ts`)],
}));

export default tseslint.config(
  { ignores: ['dist', 'node_modules', 'assets/**/*.js', 'shell/engine/wasm/**'] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    files: ['**/*.{ts,tsx}'],
    plugins: { 'react-hooks': reactHooks, import: importPlugin, 'check-file': checkFile },
    rules: {
      ...reactHooks.configs.recommended.rules,
      'import/no-restricted-paths': [
        'error',
        { zones: [...moduleZones, { target: './shell', from: './modules' }] },
      ],
      'check-file/filename-naming-convention': [
        'error',
        { '**/*.{ts,tsx}': 'KEBAB_CASE' },
        { ignoreMiddleExtensions: true },
      ],
      'check-file/folder-naming-convention': ['error', { '**/': 'KEBAB_CASE' }],
      '@typescript-eslint/no-unused-vars': ['error', { argsIgnorePattern: '^_', varsIgnorePattern: '^_' }],
    },
  },
  {
    // A module's calls live in its api/ folder; pages and components use the hooks and query options
    // defined there, so that a reader finds every endpoint of a module in one place.
    files: ['modules/**/*.{ts,tsx}'],
    ignores: ['modules/*/api/**', 'modules/*/*/api/**'],
    rules: {
      'no-restricted-imports': [
        'error',
        {
          paths: [
            {
              name: '@shell/api',
              importNames: ['apiClient', 'omrClient', 'lanClient'],
              message: "Servis çağrıları modülün api/ klasöründe yazılır; buradan onun hook'larını kullanın.",
            },
            { name: 'axios', message: 'Servis çağrıları modülün api/ klasöründe yazılır.' },
          ],
        },
      ],
    },
  },
);
