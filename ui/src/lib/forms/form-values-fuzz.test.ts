// Documents carry whatever their authors wrote: reading any attribute values, extension elements
// and metadata never throws and always gives values the controls can show.
import { expect, test } from 'vitest';
import { readRows } from '$lib/fields/key-value-rows';
import { builtinTypes } from '$lib/types/builtin-types';
import { readFormValues } from './type-form-values';
import { readWorkflowValues } from './workflow-form-values';

function seeded(seed: number) {
  return () => {
    seed = (seed * 1664525 + 1013904223) >>> 0;
    return seed / 2 ** 32;
  };
}

test('reading form values from odd business objects', () => {
  const random = seeded(20261216);
  const pick = <T>(list: T[]): T => list[Math.floor(random() * list.length)];
  const oddValues = (): unknown[] => [undefined, null, '', 'text', 0, -1.5, Number.NaN, Infinity, true, false, {}, [], ['x'], { $type: 'x' }];
  const keys = [...new Set(builtinTypes.flatMap((t) => t.form.map((f) => f.key)))];
  for (let run = 0; run < 500; run++) {
    const businessObject: Record<string, unknown> = { $type: 'bpmn:Task' };
    for (const key of keys) if (random() < 0.4) businessObject[key] = pick(oddValues());
    const values = pick([undefined, null, 7, 'x', [pick(oddValues()), { $type: 'qel:Properties', values: pick(oddValues()) }]]);
    businessObject.extensionElements = pick([undefined, null, {}, { values }]);
    const element = { id: 'E', type: 'bpmn:Task', businessObject: businessObject as any };
    const type = pick([...builtinTypes]);
    for (const value of Object.values(readFormValues(element, type.form))) {
      expect(['string', 'number', 'boolean']).toContain(typeof value);
      if (typeof value === 'number') expect(Number.isFinite(value)).toBe(true);
    }
    for (const row of readRows(element)) {
      expect(typeof row.name).toBe('string');
      expect(typeof row.type).toBe('string');
    }
    const workflow = readWorkflowValues(element);
    for (const value of Object.values(workflow)) expect(typeof value).toBe('string');
  }
});
