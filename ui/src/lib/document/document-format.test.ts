import { BpmnModdle } from 'bpmn-moddle';
import { describe, expect, test } from 'vitest';
import { modelOptions } from './ai-models';
import { newDocumentXml } from './new-document';
import { QEL_NAMESPACE_URI, qelModdleExtensions, qelPackage, TASK_ATTRIBUTES } from './qel-package';
import { getStepType } from './step-type';

// One moddle for reading and writing, as in the modeler.
const bpmn = new BpmnModdle(qelModdleExtensions());

async function read(xml: string) {
  const { rootElement, warnings } = await bpmn.fromXML(xml);
  return { definitions: rootElement, warnings, process: rootElement.rootElements[0] };
}

async function write(definitions: unknown): Promise<string> {
  return (await bpmn.toXML(definitions as never, { format: true })).xml;
}

function documentWith(processContent: string, namespace = QEL_NAMESPACE_URI): string {
  return newDocumentXml('Flow')
    .replace(`xmlns:qel="${QEL_NAMESPACE_URI}"`, `xmlns:qel="${namespace}"`)
    .replace('    </bpmn:extensionElements>\n', `    </bpmn:extensionElements>\n${processContent}\n`);
}

describe('the qel package', () => {
  test('record members and types in order', () => {
    expect(Object.keys(qelPackage)).toEqual(['name', 'prefix', 'uri', 'xml', 'associations', 'types']);
    expect(qelPackage).toMatchObject({ name: 'QELStudio', prefix: 'qel', xml: { tagAlias: 'lowerCase' }, associations: [] });
    expect(new URL(qelPackage.uri)).toMatchObject({ protocol: 'https:', pathname: '/schema/qel/1.0' });
    expect(qelPackage.types.map((t) => t.name)).toEqual([
      'TaskExtension', 'SubProcessExtension', 'GroupExtension', 'StartEventExtension', 'EndEventExtension',
      'IntermediateThrowEventExtension', 'IntermediateCatchEventExtension', 'ExclusiveGatewayExtension',
      'ParallelGatewayExtension', 'DataStoreReferenceExtension', 'WorkflowMeta', 'TaskTypeEntry', 'AiTask', 'Prompt',
      'OutputSchema', 'HumanReview', 'Validation', 'ToolExecution', 'ConditionLabel', 'Property', 'Properties'
    ]);
  });

  test('a task carries 88 distinct string attributes, stepType first and alt last', () => {
    const task = qelPackage.types[0];
    expect(task.properties).toHaveLength(88);
    expect(new Set(TASK_ATTRIBUTES).size).toBe(88);
    expect(task.properties.every((p) => p.isAttr && p.type === 'String')).toBe(true);
    expect([task.properties[0].name, task.properties[87].name]).toEqual(['stepType', 'alt']);
  });

  test('ten models, the default first', () => {
    expect(modelOptions).toHaveLength(10);
    expect(modelOptions[0]).toEqual({ value: 'gpt-4o', label: 'GPT-4o' });
    expect(modelOptions.at(-1)).toEqual({ value: 'mistral-large', label: 'Mistral Large' });
  });
});

describe('the new-document template', () => {
  test('imports cleanly with the process name and the workflow metadata', async () => {
    const xml = newDocumentXml('Untitled Workflow');
    expect(xml.startsWith('<?xml version="1.0" encoding="UTF-8"?>\n<bpmn:definitions ')).toBe(true);
    const { definitions, warnings, process } = await read(xml);
    expect(warnings).toEqual([]);
    expect(definitions).toMatchObject({ id: 'Definitions_1', targetNamespace: 'https://qel.studio/workflow' });
    expect(process).toMatchObject({ $type: 'bpmn:Process', id: 'Process_1', name: 'Untitled Workflow', isExecutable: false });
    const meta = process.extensionElements.values[0];
    expect(meta.$type).toBe('qel:WorkflowMeta');
    expect(meta).toMatchObject({ description: '', defaultModel: 'gpt-4o', targetLanguage: '', targetFramework: '', version: '1.0' });
    expect(definitions.diagrams[0]).toMatchObject({ id: 'BPMNDiagram_1', plane: { id: 'BPMNPlane_1' } });
    expect(definitions.diagrams[0].plane.bpmnElement).toBe(process);
  });

  test('the default name is "Untitled"; a name with markup characters stays text', async () => {
    expect((await read(newDocumentXml())).process.name).toBe('Untitled');
    expect((await read(newDocumentXml('R&D "<plan>"'))).process.name).toBe('R&D "<plan>"');
  });

  test('saved at once, it keeps the qel namespace, the five attributes and no entry', async () => {
    const xml = await write((await read(newDocumentXml('Untitled Workflow'))).definitions);
    const lines = xml.split('\n');
    expect(lines[0]).toBe('<?xml version="1.0" encoding="UTF-8"?>');
    expect(lines[1]).toContain(`xmlns:qel="${QEL_NAMESPACE_URI}"`);
    expect(lines).toContain(
      '      <qel:workflowMeta description="" defaultModel="gpt-4o" targetLanguage="" targetFramework="" version="1.0" />'
    );
    expect(xml).not.toContain('taskTypeEntry');
    expect(lines.slice(1).every((line) => line === '' || /^( {2})*<\//.test(line) || /^( {2})*</.test(line))).toBe(true);
  });
});

describe('reading and writing documents', () => {
  test('an empty step type is written empty and reads back as a plain task, like a missing one', async () => {
    const { definitions } = await read(
      documentWith('    <bpmn:task id="A" qel:stepType="" />\n    <bpmn:task id="B" />\n    <bpmn:task id="C" qel:stepType="context" />')
    );
    const xml = await write(definitions);
    expect(xml).toContain('<bpmn:task id="A" qel:stepType="" />');
    const [a, b, c] = (await read(xml)).process.flowElements;
    expect([getStepType(a), getStepType(b), getStepType(c)]).toEqual([undefined, undefined, 'context']);
  });

  test('an AiTask step type equal to its default is not written and reads back as "ai"', async () => {
    const { definitions, process } = await read(documentWith(''));
    const aiTask = bpmn.create('qel:AiTask', { stepType: 'ai', model: 'gpt-4o' });
    process.extensionElements.values.push(aiTask);
    const xml = await write(definitions);
    expect(xml).toContain('<qel:aiTask model="gpt-4o" />');
    const back = (await read(xml)).process.extensionElements.values[1];
    expect(back.$type).toBe('qel:AiTask');
    expect(back.stepType).toBe('ai');
  });

  test('an undeclared form key is a plain attribute that round-trips and goes when cleared', async () => {
    const { definitions, process } = await read(documentWith('    <bpmn:task id="P" qel:stepType="prompt" />'));
    const task = process.flowElements[0];
    task.set('defaultModel', 'gpt-4o-mini');
    const xml = await write(definitions);
    expect(xml).toContain('<bpmn:task id="P" qel:stepType="prompt" defaultModel="gpt-4o-mini" />');
    const reread = await read(xml);
    const back = reread.process.flowElements[0];
    expect(back.get('defaultModel')).toBe('gpt-4o-mini');
    back.set('defaultModel', undefined);
    expect(await write(reread.definitions)).toContain('<bpmn:task id="P" qel:stepType="prompt" />');
  });

  test('extension elements in a namespace that differs by one character load but are not the package’s', async () => {
    const { process, warnings } = await read(documentWith('', QEL_NAMESPACE_URI.replace('1.0', '1.1')));
    expect(warnings).toEqual([]);
    const meta = process.extensionElements.values[0];
    expect(meta.$type).not.toBe('qel:WorkflowMeta');
    expect(meta.$instanceOf('qel:WorkflowMeta')).toBe(false);
  });

  test('the package descriptors stay as declared after a moddle registered them', () => {
    new BpmnModdle(qelModdleExtensions());
    expect(qelPackage.types[0].properties[0]).toEqual({ name: 'stepType', isAttr: true, type: 'String' });
    expect(qelModdleExtensions().qel).toEqual(qelPackage);
  });

  test('two key-value blocks on one task both load, the first in front', async () => {
    const { process } = await read(
      documentWith(`    <bpmn:task id="T">
      <bpmn:extensionElements>
        <qel:properties><qel:property name="a" type="str" /></qel:properties>
        <qel:properties><qel:property name="b" type="int" /></qel:properties>
      </bpmn:extensionElements>
    </bpmn:task>`)
    );
    const blocks = process.flowElements[0].extensionElements.values;
    expect(blocks.map((b: { $type: string }) => b.$type)).toEqual(['qel:Properties', 'qel:Properties']);
    expect(blocks[0].values[0]).toMatchObject({ $type: 'qel:Property', name: 'a', type: 'str' });
  });

  test('a document type declaration expands no entity and fetches nothing', async () => {
    const laughs = Array.from({ length: 9 }, (_, i) => `<!ENTITY l${i + 1} "${`&l${i};`.repeat(10)}">`).join('');
    const xml = newDocumentXml('a&l9;b&ext;c').replace(
      '<bpmn:definitions ',
      `<!DOCTYPE bpmn:definitions [<!ENTITY l0 "lol">${laughs}<!ENTITY ext SYSTEM "file:///etc/hostname">]>\n<bpmn:definitions `
    ).replace('a&amp;l9;b&amp;ext;c', 'a&l9;b&ext;c');
    const started = Date.now();
    const { process } = await read(xml);
    expect(Date.now() - started).toBeLessThan(1000);
    expect(process.name).toBe('a&l9;b&ext;c');
  });

  test.each([
    ['not well-formed', '<bpmn:definitions xmlns:bpmn="http://www.omg.org/spec/BPMN/20100524/MODEL"><bpmn:process'],
    ['not BPMN', '<?xml version="1.0"?><html><body /></html>'],
    ['not XML at all', 'hello']
  ])('a text that is %s does not load', async (_name, xml) => {
    await expect(bpmn.fromXML(xml)).rejects.toThrow();
  });
});
