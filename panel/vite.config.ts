import { defineConfig, type Plugin } from 'vite';
import { readdirSync } from 'node:fs';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';
import { fileURLToPath } from 'node:url';

const here = (path: string) => fileURLToPath(new URL(path, import.meta.url));

/**
 * Every screen draws its text in Inter, Turkish letters included (the latin-ext files), so the
 * start page asks for the font files at once instead of when the first screen's layout finds
 * them, which would lay that screen out and paint it a second time.
 */
function preloadFonts(): Plugin {
  const fonts = readdirSync(here('assets/fonts')).filter((name) => name.endsWith('.woff2'));
  return {
    name: 'kelvora-preload-fonts',
    transformIndexHtml: () =>
      fonts.sort().map((name) => ({
        tag: 'link',
        attrs: { rel: 'preload', href: `/fonts/${name}`, as: 'font', type: 'font/woff2', crossorigin: '' },
        injectTo: 'head' as const,
      })),
  };
}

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
  plugins: [react(), tailwindcss(), preloadFonts()],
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
