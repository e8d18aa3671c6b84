// A task drawn in a user type's look is drawn as a plain task as soon as that type is deleted,
// with the real registry behind the canvas; tasks whose look stays are not drawn again.
import { afterEach, expect, test } from 'vitest';
import { canvasModeler, captionShown, diagramXml } from '../../../tests/canvas/canvas-fixture';
import { builtinTypes } from '$lib/types/builtin-types';
import type { TypeDefinition } from '$lib/types/type-definition';
import { createTypeRegistry } from '$lib/types/type-registry';

/* eslint-disable @typescript-eslint/no-explicit-any */
let modeler: any;
afterEach(() => modeler?.destroy());

const mine: TypeDefinition = {
  ...builtinTypes.find((t) => t.name === 'Task')!,
  id: '6f1c2d3e-4a5b-4c6d-8e7f-000000000001',
  name: 'Mine',
  category: 'my',
  icon: '★',
  stepType: 'mine',
  colors: { fill: '#fef3c7', stroke: '#d97706' }
};

test('deleting a user type redraws its tasks as plain tasks at once, and only those', async () => {
  const registry = createTypeRegistry({ storage: null, verify: async () => true });
  await registry.registerAll(builtinTypes);
  await registry.registerUserType(mine);
  modeler = canvasModeler(registry);
  await modeler.importXML(diagramXml([{ id: 'M', stepType: 'mine' }, { id: 'C', stepType: 'context' }]));
  const elements = modeler.get('elementRegistry');
  const visual = (id: string) => elements.getGraphics(id).querySelector('.djs-visual') as SVGGElement;
  const caption = (id: string) => [captionShown(visual(id))?.icon[0], captionShown(visual(id))?.name[0]];
  expect(caption('M')).toEqual(['★', 'Mine']);
  const contextDrawing = visual('C').firstChild;

  registry.unregisterUserType(mine.id);
  await Promise.resolve();
  expect(caption('M')).toEqual(['\u25A1', 'Task']);
  expect(elements.get('M').businessObject.stepType).toBe('mine');
  expect(visual('C').firstChild).toBe(contextDrawing);

  // Registered again (another window saved it, say), the task takes its look back.
  await registry.registerUserType(mine);
  await Promise.resolve();
  expect(caption('M')).toEqual(['★', 'Mine']);
});
