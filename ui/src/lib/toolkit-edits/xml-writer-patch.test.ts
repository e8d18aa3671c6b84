import { describe, expect, it } from 'vitest';
import { readdirSync, readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { BpmnModdle } from 'bpmn-moddle';
// The writer as the build edits it (vite.config.ts runs the package through the build's steps in tests).
import { Writer, writeInSlices } from 'moddle-xml';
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

  it.each(documents)('writes %s in slices as toXML writes it whole, however the slices fall', async (_name, xml) => {
    const moddle = new BpmnModdle({ qel: qelPackage });
    const { rootElement } = await moddle.fromXML(xml);
    for (const options of [{ format: true }, { format: false }]) {
      const whole = new Writer(options).toXML(rootElement);
      expect(writeInSlices(rootElement, options)()).toBe(whole);
      // Out of time at every asking: one step of a walk between calls, to the same end.
      const step = writeInSlices(rootElement, options);
      let calls = 0;
      let text: string | null = null;
      while (text === null && calls < 100_000) {
        calls++;
        text = step(() => true);
      }
      expect(text).toBe(whole);
    }
  });

  it('writes a long document in many slices, each stopping when the clock says so', async () => {
    const tasks = Array.from({ length: 300 }, (_, i) => `<bpmn:task id="T${i}" name="Task ${i}" />`).join('');
    const moddle = new BpmnModdle({ qel: qelPackage });
    const { rootElement } = await moddle.fromXML(oneTask.replace('<bpmn:task id="T" />', tasks));
    const step = writeInSlices(rootElement);
    let calls = 0;
    let text: string | null = null;
    while (text === null) {
      calls++;
      text = step(() => true);
    }
    expect(text).toBe(new Writer().toXML(rootElement));
    expect(calls).toBeGreaterThan(5);
  });

  it('makes each of its edits on the installed package', () => {
    expect(editWriter(writerModule)).not.toBe(writerModule);
  });

  it('escapes with patterns free of lookaround, which the web view runs only in its slow interpreter', () => {
    const patterns = editWriter(writerModule).match(/^var (ESCAPE_ATTR_CHARS|ESCAPE_CHARS|\w*SURROGATES) = .*$/gm) ?? [];
    expect(patterns).toHaveLength(3);
    for (const pattern of patterns) expect(pattern).not.toMatch(/\(\?<?[=!]/);
  });

  it.each([
    ['an edit is missing', writerModule.replace("out.write(indent.join('  '));", "out.write(indent.join(' '));")],
    ['an edit is found twice', writerModule + '\nfunction getSerializableProperties(element) {}']
  ])('fails the build when %s', (_case, changed) => {
    expect(() => editWriter(changed)).toThrow(/moddle-xml has changed/);
  });
});

/** What a strict XML reader makes of the text, or why it refuses it. */
function strictlyRead(xml: string): Document | string {
  const parsed = new DOMParser().parseFromString(xml, 'application/xml');
  return parsed.querySelector('parsererror')?.textContent ?? parsed;
}

const control = (code: number) => String.fromCharCode(code);
const CONTROLS = Array.from({ length: 0x20 }, (_, code) => code).filter((code) => ![0x9, 0xa, 0xd].includes(code));

// A value, what comes back from the saved text, and the references the saved text must hold.
const values: Array<[string, string, string, RegExp | null]> = [
  ['CR LF', 'Gateway\r\n(Split Flow)', 'Gateway\r\n(Split Flow)', /Gateway&#13;&#10;\(Split Flow\)/],
  ['LF CR', 'a\n\rb', 'a\n\rb', /a&#10;&#13;b/],
  ['a lone CR', 'a\rb', 'a\rb', /a&#13;b/],
  ['a lone LF', 'a\nb', 'a\nb', /a&#10;b/],
  ['TAB', 'a\tb', 'a\tb', /a&#9;b/],
  ['blanks at both ends', '  a  ', '  a  ', null],
  ['a surrogate pair', 'a😀b', 'a😀b', /a😀b/],
  ['U+FFFE', 'a\uFFFEb', 'a\uFFFDb', null],
  ['U+FFFF', 'a\uFFFFb', 'a\uFFFDb', null],
  ['a lone high surrogate', 'a\uD83Db', 'a\uFFFDb', null],
  ['a lone low surrogate', 'a\uDE00b', 'a\uFFFDb', null],
  ['a high surrogate at the end', 'a\uD83D', 'a\uFFFD', null],
  ['two high surrogates before a low one', 'a\uD83D\uD83D\uDE00', 'a\uFFFD😀', null],
  ...CONTROLS.map((code): [string, string, string, RegExp | null] => [
    `U+${code.toString(16).toUpperCase().padStart(4, '0')}`,
    `a${control(code)}b`,
    'a\uFFFDb',
    null
  ])
];

const oneTask = `<?xml version="1.0" encoding="UTF-8"?>
<bpmn:definitions xmlns:bpmn="http://www.omg.org/spec/BPMN/20100524/MODEL" xmlns:other="urn:other" id="D" targetNamespace="urn:t">
  <bpmn:process id="P" isExecutable="false"><bpmn:task id="T" /></bpmn:process>
</bpmn:definitions>`;

describe('what the edited writer writes of a value', () => {
  it.each(values)('%s in a name, a foreign attribute and a text is saved as XML and read back', async (_case, value, readBack, reference) => {
    const moddle = new BpmnModdle({ qel: qelPackage });
    const { rootElement } = await moddle.fromXML(oneTask);
    const task = rootElement.rootElements[0].flowElements[0];
    task.name = value;
    task.$attrs['other:extra'] = value;
    task.documentation = [moddle.create('bpmn:Documentation', { text: value })];

    const xml = new Writer({ format: true }).toXML(rootElement);
    const strict = strictlyRead(xml);
    if (typeof strict === 'string') throw new Error(`not XML: ${strict}`);
    const element = strict.getElementsByTagName('bpmn:task')[0];
    const text = strict.getElementsByTagName('bpmn:documentation')[0].textContent;
    expect([element.getAttribute('name'), element.getAttribute('other:extra'), text]).toEqual([readBack, readBack, readBack]);
    if (reference) expect(xml).toMatch(reference);

    const again = (await moddle.fromXML(xml)).rootElement.rootElements[0].flowElements[0];
    expect([again.name, again.$attrs['other:extra'], again.documentation[0].text]).toEqual([readBack, readBack, readBack]);
  });
});
