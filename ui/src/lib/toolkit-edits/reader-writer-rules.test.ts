// The document's reading and writing as the build edits them (vite.config.ts runs moddle-xml
// through the build's steps in tests), against a strict XML reader: what opens can be saved,
// values mean what XML says they mean, and a deep document saves at the cost of its size.
import { describe, expect, it } from 'vitest';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { BpmnModdle } from 'bpmn-moddle';
import { Writer } from 'moddle-xml';
import { readLeniently } from '$lib/canvas/lenient-reader';
import { qelPackage } from '$lib/document/qel-package';
import { unwritableCharacters } from '$lib/document/unwritable-characters';
import { seededRandom } from '../../../tests/fixtures/seeded-random';
import { editIdMaps } from './id-maps-patch';
import { editReader } from './xml-reader-patch';

/* eslint-disable @typescript-eslint/no-explicit-any */

const require = createRequire(import.meta.url);
const moddle = () => readLeniently(new BpmnModdle({ qel: qelPackage }));
const read = async (xml: string) => (await moddle().fromXML(xml)).rootElement;
const write = (definitions: any) => new Writer({ format: true }).toXML(definitions);

function strictlyRead(xml: string): Document {
  const parsed = new DOMParser().parseFromString(xml, 'application/xml');
  const error = parsed.querySelector('parsererror');
  if (error) throw new Error(`not XML: ${error.textContent}`);
  return parsed;
}

const BPMN = 'http://www.omg.org/spec/BPMN/20100524/MODEL';
const document = (rootAttributes: string, task: string) => `<?xml version="1.0" encoding="UTF-8"?>
<bpmn:definitions xmlns:bpmn="${BPMN}" ${rootAttributes} id="D" targetNamespace="urn:t">
  <bpmn:process id="P" isExecutable="false">${task}</bpmn:process>
</bpmn:definitions>`;

// A vendor's extension element holding elements in no namespace, as a modeller of another maker writes it.
const VENDOR = `<bpmn:task id="T" name="Check"><bpmn:extensionElements><signavio:signavioDiagramMetaData metaKey="bgcolor" metaValue="#ffffcc"><Grid xmlns="" spacing="10" snap="true"><Line kind="minor" /></Grid></signavio:signavioDiagramMetaData></bpmn:extensionElements></bpmn:task>`;

describe('elements in no namespace', () => {
  it.each([
    ['the BPMN package by its prefix', 'xmlns:signavio="http://www.signavio.com"'],
    ['the BPMN package as the default namespace too', `xmlns="${BPMN}" xmlns:signavio="http://www.signavio.com"`]
  ])('with %s: opened, saved, and still in no namespace for a strict reader', async (_case, rootAttributes) => {
    const saved = write(await read(document(rootAttributes, VENDOR)));
    const strict = strictlyRead(saved);
    const grid = strict.getElementsByTagName('Grid')[0];
    expect(grid.namespaceURI).toBeNull();
    expect([grid.getAttribute('spacing'), grid.getAttribute('snap')]).toEqual(['10', 'true']);
    expect(grid.firstElementChild?.localName).toBe('Line');
    expect(grid.firstElementChild?.namespaceURI).toBeNull();
    expect(grid.parentElement?.namespaceURI).toBe('http://www.signavio.com');
    // And saved again, to the byte.
    expect(write(await read(saved))).toBe(saved);
  });
});

// A value as written in an attribute, and what every XML reader makes of it.
const attributeValues: Array<[string, string]> = [
  ['a raw TAB', 'a\tb'],
  ['a raw LF', 'a\nb'],
  ['a raw CR LF', 'a\r\nb'],
  ['a raw CR', 'a\rb'],
  ['TAB and LF by reference', 'a&#9;b&#10;c&#13;d'],
  ['both', 'a\t&#9;\r\n&#10;b'],
  ['blanks kept as they are', '  a  b  ']
];

describe('attribute values and text read as XML says', () => {
  it.each(attributeValues)('%s in a name reads as a strict reader reads it, and saves to the same meaning', async (_case, written) => {
    const xml = document('', `<bpmn:task id="T" name="${written}"><bpmn:documentation>x\r\ny\rz</bpmn:documentation></bpmn:task>`);
    const strict = strictlyRead(xml).getElementsByTagName('bpmn:task')[0];
    const task = (await read(xml)).rootElements[0].flowElements[0];
    expect(task.name).toBe(strict.getAttribute('name'));
    expect(task.documentation[0].text).toBe('x\ny\nz');
    const saved = strictlyRead(write((await read(xml)))).getElementsByTagName('bpmn:task')[0];
    expect(saved.getAttribute('name')).toBe(strict.getAttribute('name'));
  });

  it('fails the build when the reader changes', () => {
    const readerModule = readFileSync(require.resolve('moddle-xml'), 'utf8');
    expect(() => editReader(readerModule)).not.toThrow();
    expect(() => editReader(readerModule.replace('var value = decodeStr(attrs[key]);', 'var value = attrs[key];'))).toThrow(/moddle-xml has changed/);
  });
});

/** A document with unknown extension elements nested `depth` deep in a task. */
function nestedDocument(depth: number): string {
  return document('xmlns:x="urn:x"', `<bpmn:task id="T"><bpmn:extensionElements>${'<x:n a="1">'.repeat(depth)}${'</x:n>'.repeat(depth)}</bpmn:extensionElements></bpmn:task>`);
}

describe('a deeply nested document', () => {
  it.each([1000, 5000, 20000])('nested %i deep saves in a size that grows with the document, not with its depth squared', async (depth) => {
    const xml = nestedDocument(depth);
    const saved = write(await read(xml));
    // Each element on a line of its own, indented 31 levels at most.
    expect(saved.length).toBeLessThan(xml.length + depth * (2 * 64 + 16));
    expect(saved.split('\n').find((line) => line.includes('<x:n'))).toMatch(/^ {8}<x:n a="1">$/);
    const indents = saved.match(/^ *(?=<)/gm)!.map((indent) => indent.length);
    expect(indents.reduce((a, b) => Math.max(a, b))).toBe(62);
  }, 30000);
});

describe('characters that XML cannot hold, found as the document opens', () => {
  it.each([
    ['none', 'a\tb\nc\r😀&#9;&#10;&#x1F600;&#65533;', null],
    ['a raw control character', 'ab\n\u0001', { count: 1, line: 2 }],
    ['a reference to NUL', 'a&#0;b', { count: 1, line: 1 }],
    ['references to a lone surrogate, U+FFFF and past the last character', '\n\n&#xD800;&#xdfff;&#xFFFF;&#x110000;&#55296;', { count: 5, line: 3 }],
    ['a lone surrogate and a raw U+FFFE', 'a\uD800b\uFFFE', { count: 2, line: 1 }]
  ])('%s', (_case, text, found) => {
    expect(unwritableCharacters(text)).toEqual(found);
  });
});

describe('maps keyed by element id', () => {
  it.each([
    ['diagram-js/lib/core/ElementRegistry.js', 1],
    ['diagram-js/lib/util/Elements.js', 2],
    ['bpmn-js/lib/import/BpmnTreeWalker.js', 3],
    ['ids/dist/index.js', 1]
  ])('%s inherits nothing an id could name', (module, edits) => {
    const path = require.resolve(module.startsWith('ids') ? 'ids' : module);
    const code = readFileSync(path, 'utf8');
    const edited = editIdMaps(code, path)!;
    expect(edited.split('Object.create(null)').length - code.split('Object.create(null)').length).toBe(edits);
    expect(() => editIdMaps(code.replaceAll('= {};', '= new Object();').replaceAll('assign({}', 'assign(new Object()'), path)).toThrow(/has changed/);
  });
});

// Seeded fuzz: a document cut, spliced and sprinkled with what XML readers trip on. Whatever the
// reader takes in, the writer writes as XML that reads and saves again; nothing throws past the reader.
const SEED = Number(process.env.QEL_FUZZ_SEED ?? 4401);
const CASES = Number(process.env.QEL_FUZZ_CASES ?? 150);
const PIECES = ['<Grid xmlns="">', '</Grid>', 'xmlns=""', ' xmlns:v="urn:v" ', '<v:e>', '</v:e>', '\t', '\r\n', '\r', '&#0;', '&#x9;', '&#xD800;', '\u0001', '"', "'", '<', '>', '&', '&amp;', '<![CDATA[x]]>', '<!-- c -->', 'id="constructor"', 'id="__proto__"', ' a="1"', 'ns0:', '\uFFFE'];

describe('the reader and writer under seeded random documents', () => {
  it(`${CASES} documents from seed ${SEED}: what opens saves as XML that opens again`, async () => {
    const next = seededRandom(SEED);
    const below = (n: number) => Math.floor(next() * n);
    const base = document('xmlns:signavio="http://www.signavio.com" xmlns:v="urn:v"', `${VENDOR}<bpmn:task id="U" name="a&#9;b"><bpmn:documentation>d</bpmn:documentation></bpmn:task>`);
    const started = Date.now();
    let opened = 0;
    for (let i = 0; i < CASES; i++) {
      let xml = base;
      for (let edits = 1 + below(4); edits > 0; edits--) {
        const at = below(xml.length);
        const choice = below(3);
        if (choice === 0) xml = xml.slice(0, at) + PIECES[below(PIECES.length)] + xml.slice(at);
        else if (choice === 1) xml = xml.slice(0, at) + xml.slice(at + below(20));
        else xml = xml.slice(0, at);
      }
      let definitions: any;
      try {
        definitions = (await moddle().fromXML(xml)).rootElement;
      } catch {
        continue;
      }
      if (!definitions) continue;
      opened++;
      const saved = write(definitions);
      strictlyRead(saved);
      const again = (await moddle().fromXML(saved)).rootElement;
      strictlyRead(write(again));
    }
    expect(opened).toBeGreaterThan(CASES / 10);
    // A hang would end here, not in the suite's time-out.
    expect(Date.now() - started).toBeLessThan(45000);
  }, 60000);
});
