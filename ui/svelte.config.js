import adapter from '@sveltejs/adapter-static';
import { vitePreprocess } from '@sveltejs/vite-plugin-svelte';

/** @type {import('@sveltejs/kit').Config} */
export default {
  preprocess: vitePreprocess(),
  kit: {
    adapter: adapter({ pages: 'build', assets: 'build', fallback: undefined, strict: true }),
    // Every asset is served from the compiled table; no external base path.
    paths: { relative: false },
    // The tables that the native build compiles in too (config/menu.json).
    alias: { $config: '../config' }
  }
};
