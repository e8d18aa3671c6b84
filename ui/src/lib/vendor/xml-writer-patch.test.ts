import { describe, expect, it } from 'vitest';
import { readdirSync, readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { BpmnModdle } from 'bpmn-moddle';
// The writer as the build edits it (vite.config.ts runs the package through the build's steps in tests).
import { Writer } from 'moddle-xml';
import { qelPackage, TASK_ATTRIBUTES } from '../document/qel-package';
import { editWriter } from './xml-writer-patch';

const require = createRequire(import.meta.url);
const writerPath = require.resolve('moddle-xml');
// The writer as it comes, from the package's CommonJS build, which Node loads without the build's steps.
const published: { Writer: typeof Writer } = require(join(dirname(writerPath), 'index.cjs'));
const writerModule = readFileSync(writerPath, 'utf8');
const foreign = 'tests/fixtures/foreign';

// Every attribute that type forms write, set on one task, with text that needs escaping.
const everyAttribute = TASK_ATTRIBUTES.map((name, i) => `qel:${name}="${name} ${i} &lt;&amp;&quot;&#10;"`).join(' ');
const nested = `<?xml version="1.0" encoding="UTF-8"?>
<bpmn:definitions xmlns:bpmn="http://www.omg.org/spec/BPMN/20100524/MODEL" xmlns:qel="https://qel.studio/schema/qel/1.0" xmlns:other="urn:other" id="D" targetNamespace="urn:t">
  <bpmn:process id="P" isExecutable="false">
    <bpmn:documentation>a &lt; b</bpmn:documentation>
    <bpmn:subProcess id="S" qel:notes="n">
      <bpmn:subProcess id="S2">
        <bpmn:task id="T" name="all" ${everyAttribute} other:extra="x">
          <bpmn:documentation>first</bpmn:documentation>
          <bpmn:documentation textFormat="text/html">second</bpmn:documentation>
          <bpmn:extensionElements><other:thing a="1"><other:inner>text</other:inner></other:thing></bpmn:extensionElements>
        </bpmn:task>
        <bpmn:task id="T2" qel:stepType="" qel:notes="" />
      </bpmn:subProcess>
    </bpmn:subProcess>
  </bpmn:process>
</bpmn:definitions>`;

const documents: Array<[string, string]> = [
  ...readdirSync(foreign).map((name): [string, string] => [name, readFileSync(join(foreign, name), 'utf8')]),
  ['nested elements and every task attribute', nested]
];

describe('the edited XML writer', () => {
  it.each(documents)('writes %s byte for byte as the published one does', async (_name, xml) => {
    const moddle = new BpmnModdle({ qel: qelPackage });
    const { rootElement } = await moddle.fromXML(xml);
    for (const options of [{ format: true }, { format: false }, { format: true, preamble: false }]) {
      const edited = new Writer(options).toXML(rootElement);
      expect(edited).toBe(new published.Writer(options).toXML(rootElement));
    }
  });

  it('makes each of its edits on the installed package', () => {
    expect(editWriter(writerModule)).not.toBe(writerModule);
  });

  it.each([
    ['an edit is missing', writerModule.replace("out.write(indent.join('  '));", "out.write(indent.join(' '));")],
    ['an edit is found twice', writerModule + '\nfunction getSerializableProperties(element) {}']
  ])('fails the build when %s', (_case, changed) => {
    expect(() => editWriter(changed)).toThrow(/moddle-xml has changed/);
  });
});
