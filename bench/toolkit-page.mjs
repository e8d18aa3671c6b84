// The diagram toolkit as it comes, for pages that set it beside the program: its bundle as one
// classic script, its style sheets, a bare page in another browser, and the place of the
// program's canvas, which the toolkit's canvas takes over.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { ROOT } from '../tests/e2e/harness.mjs';

/** The script that defines `window.plainModelerBench.Modeler`. */
export function plainModelerScript() {
  const ui = join(ROOT, 'ui');
  const vite = join(ui, 'node_modules/vite/bin/vite.js');
  execFileSync(process.execPath, [vite, 'build', '--config', join(ROOT, 'bench/plain-modeler.vite.config.mjs')], {
    cwd: ui,
    stdio: ['ignore', 'ignore', 'inherit']
  });
  const bundle = readFileSync(join(ROOT, 'build/bench/plain-modeler/plain-modeler.js'), 'utf8');
  return `${bundle}\nwindow.plainModelerBench = plainModelerBench;`;
}

/** The toolkit's style sheets, which the program's page has from its own canvas. */
export function toolkitStyles() {
  const assets = join(ROOT, 'ui/node_modules/bpmn-js/dist/assets');
  return ['diagram-js.css', 'bpmn-js.css'].map((name) => readFileSync(join(assets, name), 'utf8')).join('\n');
}

/** In a blank page: no margins, the toolkit's styles. */
export function preparePage(css, done) {
  document.documentElement.style.cssText = 'margin:0;height:100%';
  document.body.style.cssText = 'margin:0;height:100%';
  const style = document.createElement('style');
  style.textContent = css;
  document.head.appendChild(style);
  done(true);
}

/** The place and size of the program's canvas in its window. */
export const editorBox = (browser) =>
  browser.execute(() => {
    const { left, top, width, height } = document.querySelector('.editor-container').getBoundingClientRect();
    return { left, top, width, height };
  });
