import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';
import { fileURLToPath } from 'node:url';

const here = (path: string) => fileURLToPath(new URL(path, import.meta.url));

// The desktop host serves dist/ from its embedded table; the start page must
// stay free of inline scripts and styles, which the host's policy refuses.
export default defineConfig({
  root: here('.'),
  publicDir: here('assets'),
  // The build settings keep their plain names (API_URL, FEATURE_TOUR, …); only these prefixes reach the page.
  envPrefix: [
    'VITE_',
    'API_',
    'OMR_',
    'APP_',
    'ROUTER_',
    'PLATFORM',
    'PUSH_',
    'VIDEO_',
    'SUPPORT_CHAT_',
    'FEATURE_',
    'DEMO_',
    'UNREADS_',
    'PUBLIC_',
    'PARENT_',
    'HELP_',
    'GOOGLE_',
  ],
  plugins: [react(), tailwindcss()],
  resolve: {
    alias: {
      '@shell': here('shell'),
      '@modules': here('modules'),
    },
  },
  server: { port: 1431, strictPort: true },
  build: {
    outDir: here('dist'),
    emptyOutDir: true,
    assetsInlineLimit: 0,
    sourcemap: false,
  },
});
