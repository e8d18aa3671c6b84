// Bundles bench/plain-modeler-entry.js into one classic script that defines
// `plainModelerBench.Modeler`, for loading into the program's page under WebDriver.
import { resolve } from 'node:path';

const root = resolve(import.meta.dirname, '..');
const ui = resolve(root, 'ui');

export default {
  root: ui,
  logLevel: 'warn',
  configFile: false,
  resolve: { alias: [{ find: /^bpmn-js\//, replacement: `${ui}/node_modules/bpmn-js/` }] },
  build: {
    outDir: resolve(root, 'build/bench/plain-modeler'),
    emptyOutDir: true,
    minify: true,
    lib: {
      entry: resolve(root, 'bench/plain-modeler-entry.js'),
      formats: ['iife'],
      name: 'plainModelerBench',
      fileName: () => 'plain-modeler.js'
    }
  }
};
