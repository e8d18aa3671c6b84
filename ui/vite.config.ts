import { sveltekit } from '@sveltejs/kit/vite';
import { defineConfig } from 'vitest/config';
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { idMapsPatch } from './src/lib/toolkit-edits/id-maps-patch';
import { textMeasurePatch } from './src/lib/toolkit-edits/text-measure-patch';
import { xmlReaderPatch } from './src/lib/toolkit-edits/xml-reader-patch';
import { xmlWriterPatch } from './src/lib/toolkit-edits/xml-writer-patch';

// The version has one source: config/app.json, shared with the native build.
const app = JSON.parse(readFileSync(new URL('../config/app.json', import.meta.url), 'utf8'));
// The type-signing service: a build setting; development builds use the local service.
const signingServiceUrl = process.env.QEL_SIGNING_SERVICE_URL || 'http://127.0.0.1:8787/get_signature';

export default defineConfig({
  // The toolkit's XML reader, writer and text layout, edited as they are bundled (src/lib/toolkit-edits/).
  plugins: [xmlReaderPatch(), xmlWriterPatch(), idMapsPatch(), textMeasurePatch(), sveltekit()],
  define: {
    __APP_VERSION__: JSON.stringify(app.version),
    __SIGNING_SERVICE_URL__: JSON.stringify(signingServiceUrl)
  },
  server: { port: 1420, strictPort: true },
  // Characters past Latin-1 written as escapes: the engine then keeps each script's source in one
  // byte a character instead of two, in every window.
  build: { rolldownOptions: { output: { charset: 'ascii' } } },
  resolve: {
    // Component tests mount Svelte's browser build in jsdom.
    conditions: process.env.VITEST ? ['browser'] : undefined,
    // The toolkit's collection helpers, with arrays walked by index (src/lib/toolkit-edits/collection-walk.js).
    alias: [
      { find: /^min-dash$/, replacement: fileURLToPath(new URL('./src/lib/toolkit-edits/collection-walk.js', import.meta.url)) },
      { find: /^min-dash-as-published$/, replacement: fileURLToPath(new URL('./node_modules/min-dash/dist/index.js', import.meta.url)) }
    ]
  },
  test: {
    environment: 'jsdom',
    // Signs the built-in catalogue (with a throwaway key when none is set) before any test loads it.
    globalSetup: ['tests/setup/sign-builtin-types.ts'],
    include: ['src/**/*.test.ts', 'tests/**/*.test.ts'],
    // Through the build's own steps, so that every test that saves uses the edited writer.
    server: { deps: { inline: ['moddle-xml'] } }
  }
});
