import { afterEach, beforeAll, describe, expect, test, vi } from 'vitest';
import { diagram, openModeler, type TestModeler, warmUpModeler, WARM_UP_TIMEOUT } from '../../../tests/forms/modeler-fixture';
import { readRows, writeRows, type PropertyRow } from './key-value-rows';

beforeAll(warmUpModeler, WARM_UP_TIMEOUT);
// Each test makes a real modeler, which takes seconds on a busy machine.
vi.setConfig({ testTimeout: 30_000 });

let m: TestModeler;
afterEach(() => m?.destroy());

const withProperties = (inner: string) =>
  diagram(`<bpmn:task id="T" qel:stepType="tool"><bpmn:extensionElements>${inner}</bpmn:extensionElements></bpmn:task>`, ['T']);

async function rowsAfter(xml: string, rows: PropertyRow[]) {
  m = await openModeler(xml);
  writeRows(m.element('T'), rows, { modeling: m.get('modeling'), moddle: m.get('moddle') });
  const values = m.bo('T').extensionElements.values;
  return { values, types: values.map((v: any) => v.$type), rows: readRows(m.element('T')) };
}

describe('reading rows', () => {
  test.each([
    ['no extension elements', diagram('<bpmn:task id="T"/>', ['T']), []],
    ['no qel:Properties', withProperties('<qel:workflowMeta/>'), []],
    [
      'a missing name and type',
      withProperties('<qel:properties><qel:property/><qel:property name="k" type="int"/></qel:properties>'),
      [
        { name: '', type: 'str' },
        { name: 'k', type: 'int' }
      ]
    ],
    [
      'only the first qel:Properties',
      withProperties('<qel:properties><qel:property name="a"/></qel:properties><qel:properties><qel:property name="b"/></qel:properties>'),
      [{ name: 'a', type: 'str' }]
    ]
  ])('%s', async (_, xml, rows) => {
    m = await openModeler(xml);
    expect(readRows(m.element('T'))).toEqual(rows);
  });
});

describe('writing rows', () => {
  test('adding a row to an element without extension elements writes one empty-named "str" property', async () => {
    const { types, rows } = await rowsAfter(diagram('<bpmn:task id="T"/>', ['T']), [{ name: '', type: 'str' }]);
    expect(types).toEqual(['qel:Properties']);
    expect(rows).toEqual([{ name: '', type: 'str' }]);
    expect(await m.xml()).toContain('<qel:property name="" type="str" />');
  });

  test.each([
    ['a rename', [{ name: 'timeout', type: 'str' }]],
    ['a type change', [{ name: 'k', type: 'float' }]],
    ['rows in order', [{ name: 'b', type: 'dict' }, { name: '', type: 'list' }, { name: 'a', type: 'bool' }]]
  ])('%s replaces every qel:Properties by one, keeping other extension elements', async (_, next) => {
    const xml = withProperties(
      '<qel:properties><qel:property name="k"/></qel:properties><qel:workflowMeta version="2"/><qel:properties><qel:property name="x"/></qel:properties>'
    );
    const { types, rows } = await rowsAfter(xml, next);
    expect(types).toEqual(['qel:WorkflowMeta', 'qel:Properties']);
    expect(rows).toEqual(next);
  });

  test('removing the last row leaves no qel:Properties; one undo brings the rows back', async () => {
    const { types } = await rowsAfter(withProperties('<qel:properties><qel:property name="k" type="int"/></qel:properties>'), []);
    expect(types).toEqual([]);
    expect(await m.xml()).not.toContain('qel:propert');
    m.undo();
    expect(readRows(m.element('T'))).toEqual([{ name: 'k', type: 'int' }]);
  });
});
