// Documents written by other tools, opened with Ctrl+O and saved with Ctrl+S: the file keeps
// every element, id and reference it had (the page adds its own list of step types).
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { ROOT, makeHome, test, waitFor, windowNames } from './harness.mjs';
import { focusWindow, pressKeys } from './app-windows.mjs';
import { openByKeys } from './open-by-keys.mjs';
import { documentFile, startProgram } from './scripted-program.mjs';
import { status } from './page-document.mjs';

const FIXTURES = join(ROOT, 'ui/tests/fixtures/foreign');

const unescape = (text) => text.replace(/&lt;/g, '<').replace(/&quot;/g, '"').replace(/&amp;/g, '&');

/** Every element as "tag#id", every reference attribute as "name=value" and every reference element's text. */
function idsAndReferences(xml) {
  const found = [];
  for (const [, tag, attributes] of xml.matchAll(/<([\w:.-]+)((?:\s+[\w:.-]+="[^"]*")*)\s*\/?>/g)) {
    const local = tag.slice(tag.indexOf(':') + 1);
    for (const [, name, value] of attributes.matchAll(/([\w:.-]+)="([^"]*)"/g)) {
      if (name === 'id') found.push(`${local}#${unescape(value)}`);
      else if (/Ref$|^bpmnElement$|^default$|^attachedToRef$/.test(name)) found.push(`${local}.${name}=${unescape(value)}`);
    }
  }
  for (const [, tag, value] of xml.matchAll(/<[\w.-]+:(incoming|outgoing|flowNodeRef|sourceRef|targetRef|dataOutputRefs)>([^<]*)</g)) {
    found.push(`${tag}>${unescape(value)}`);
  }
  return found.sort();
}

const titled = (title) => waitFor(() => windowNames().includes(title), { what: `the window title "${title}"` });

for (const name of ['id-with-blank', 'event-definitions', 'process-no-participant-names']) {
  test(`${name}: opened and saved, the file keeps its elements, ids and references`, async () => {
    const home = makeHome();
    const file = documentFile(home, `${name}.bpmn`, readFileSync(join(FIXTURES, `${name}.bpmn`)));
    const original = readFileSync(file, 'utf8');
    const { browser, script } = await startProgram({ home });
    await openByKeys(script, file);
    await titled(`QEL Studio 0.5.3 \u2014 ${name}.bpmn`);
    const drawn = await browser.execute(() => window.qelAutomation.editor.getService('elementRegistry').getAll().length);
    assert.ok(drawn > 1, 'the diagram is drawn');

    await focusWindow('main');
    pressKeys('ctrl+s');
    await waitFor(async () => (await status(browser)).indicator === 'Saved' && readFileSync(file, 'utf8') !== original, {
      what: 'the save'
    });
    const saved = readFileSync(file, 'utf8');
    const kept = new Set(idsAndReferences(saved));
    assert.deepEqual(idsAndReferences(original).filter((entry) => !kept.has(entry)), []);
  });
}
