import { describe, expect, it } from 'vitest';
import { builtinTypes } from '$lib/types/builtin-types';
import type { TypeDefinition } from '$lib/types/type-definition';
import { countLine, libraryEntries } from './library-panel';

const types = builtinTypes as unknown as TypeDefinition[];
const task = (stepType?: string) => ({ type: 'bpmn:Task', businessObject: stepType === undefined ? {} : { stepType } });
const named = (stepType: string) => types.find((t) => t.stepType === stepType)!;

describe('library entries', () => {
  it('one entry per used step type with counts, sorted by name; other elements ignored', () => {
    const elements = [task('prompt'), task('context'), task('prompt'), task(), { type: 'bpmn:StartEvent', businessObject: {} }];
    const entries = libraryEntries(elements, new Map(), types, 'en-US');
    expect(entries.map((e) => [e.name, e.count])).toEqual(
      [[named('context').name, 1], [named('prompt').name, 2], ['Task', 1]].sort((a, b) => String(a[0]).localeCompare(String(b[0]), 'en-US'))
    );
  });

  it('the diagram description wins, an empty one stays empty, a missing one gives the type description', () => {
    const entries = libraryEntries([task('prompt'), task('context')], new Map([['prompt', '']]), types, 'en-US');
    const prompt = entries.find((e) => e.stepType === 'prompt')!;
    const context = entries.find((e) => e.stepType === 'context')!;
    expect(prompt).toMatchObject({ description: '', canonicalDescription: named('prompt').description });
    expect(context.description).toBe(named('context').description);
  });

  it('a step type no type carries falls back to the plain task type, and without one to its own name', () => {
    const [gone] = libraryEntries([task('deleted-type')], new Map(), types);
    const plain = types.find((t) => t.bpmnType === 'bpmn:Task' && !t.stepType)!;
    expect(gone).toMatchObject({ stepType: 'deleted-type', name: plain.name, icon: plain.icon, canonicalDescription: plain.description });
    expect(libraryEntries([task('x'), task()], new Map(), [])).toEqual([
      { stepType: 'x', name: 'x', icon: '□', stroke: '#64748b', count: 1, description: '', canonicalDescription: '' },
      { stepType: '', name: 'Task', icon: '□', stroke: '#64748b', count: 1, description: '', canonicalDescription: '' }
    ].sort((a, b) => a.name.localeCompare(b.name)));
  });

  it('count line', () => expect([0, 1, 2].map(countLine)).toEqual(['0 types in this diagram', '1 type in this diagram', '2 types in this diagram']));
});
