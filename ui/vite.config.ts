import { sveltekit } from '@sveltejs/kit/vite';
import { defineConfig } from 'vitest/config';
import { readFileSync } from 'node:fs';

// The version has one source: config/app.json, shared with the native build.
const app = JSON.parse(readFileSync(new URL('../config/app.json', import.meta.url), 'utf8'));
// The type-signing service: a build setting; development builds use the local service.
const signingServiceUrl = process.env.QEL_SIGNING_SERVICE_URL || 'http://127.0.0.1:8787/get_signature';

export default defineConfig({
  plugins: [sveltekit()],
  define: {
    __APP_VERSION__: JSON.stringify(app.version),
    __SIGNING_SERVICE_URL__: JSON.stringify(signingServiceUrl)
  },
  server: { port: 1420, strictPort: true },
  // Characters past Latin-1 written as escapes: the engine then keeps each script's source in one
  // byte a character instead of two, in every window.
  build: { rolldownOptions: { output: { charset: 'ascii' } } },
  // Component tests mount Svelte's browser build in jsdom.
  resolve: process.env.VITEST ? { conditions: ['browser'] } : undefined,
  test: {
    environment: 'jsdom',
    // Signs the built-in catalogue (with a throwaway key when none is set) before any test loads it.
    globalSetup: ['tests/setup/sign-builtin-types.ts'],
    include: ['src/**/*.test.ts', 'tests/**/*.test.ts']
  }
});
