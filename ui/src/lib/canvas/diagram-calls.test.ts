import { describe, expect, test, vi } from 'vitest';
import { diagramCalls, type DocumentChange } from './diagram-calls';

/* eslint-disable @typescript-eslint/no-explicit-any */

const element = { id: 'A', type: 'bpmn:Task' };
const press = () => new MouseEvent('mousedown', { cancelable: true });

describe('without a canvas or its services, reads give nothing and actions do nothing', () => {
  const lookups: [string, (name: string) => any][] = [
    ['no canvas', () => undefined],
    ['an unknown service', (name) => { throw new Error(`No provider for "${name}"`); }],
    ['services that fail', () => new Proxy({}, { get: () => () => { throw new Error('gone'); } })]
  ];
  test.each(lookups)('%s', (_, lookup) => {
    const calls = diagramCalls(lookup);
    expect(calls.elements()).toEqual([]);
    expect(calls.rootElement()).toBeUndefined();
    expect(calls.rootElements()).toEqual([]);
    expect(calls.shows(element)).toBe(false);
    expect(() => calls.reveal(element)).not.toThrow();
    expect(() => calls.startTool('hand-tool', press())).not.toThrow();
    expect(() => calls.followDocument(() => {})()).not.toThrow();
  });

  test('writers need both modeling and moddle', () => {
    const modeling = { updateProperties() {} };
    const moddle = { create: () => ({ $type: 'x' }) };
    expect(diagramCalls((name) => (name === 'modeling' ? modeling : undefined)).writers()).toBeUndefined();
    expect(diagramCalls((name) => ({ modeling, moddle })[name]).writers()).toEqual({ modeling, moddle });
  });
});

describe('following the document', () => {
  function eventBus() {
    type Listener = (payload?: unknown) => void;
    const listeners = new Map<string, Listener[]>();
    return {
      on: (event: string, listener: Listener) => listeners.set(event, [...(listeners.get(event) ?? []), listener]),
      off: (event: string, listener: Listener) => listeners.set(event, (listeners.get(event) ?? []).filter((l) => l !== listener)),
      fire: (event: string, payload?: unknown) => (listeners.get(event) ?? []).forEach((listener) => listener(payload)),
      count: () => [...listeners.values()].flat().length
    };
  }

  test.each<[string, string[], DocumentChange[]]>([
    ['a command, its undo or redo', ['commandStack.changed'], ['command']],
    ['an import, which sets the root on its way', ['import.parse.start', 'root.set', 'import.done'], ['import']],
    ['a change of the shown root', ['root.set'], ['root']],
    ['a failed parse and a later root change', ['import.parse.start', 'import.done', 'root.set'], ['import', 'root']]
  ])('reports %s', (_, events, changes) => {
    const bus = eventBus();
    const listener = vi.fn();
    diagramCalls((name) => (name === 'eventBus' ? bus : undefined)).followDocument(listener);
    events.forEach(bus.fire);
    expect(listener.mock.calls.map(([change]) => change)).toEqual(changes);
  });

  test('a command reports the elements changed since the last command, each once; an import forgets them', () => {
    const bus = eventBus();
    const listener = vi.fn();
    diagramCalls(() => bus).followDocument(listener);
    const [a, b] = [{ id: 'A', type: 'bpmn:Task' }, { id: 'B', type: 'bpmn:Task' }];
    bus.fire('elements.changed', { elements: [a] });
    bus.fire('elements.changed', { elements: [a, b] });
    bus.fire('commandStack.changed');
    bus.fire('commandStack.changed');
    bus.fire('elements.changed', { elements: [b] });
    ['import.parse.start', 'import.done', 'commandStack.changed'].forEach((event) => bus.fire(event));
    expect(listener.mock.calls).toEqual([['command', [a, b]], ['command', []], ['import', []], ['command', []]]);
  });

  test('stopping takes every listener off', () => {
    const bus = eventBus();
    const listener = vi.fn();
    const stop = diagramCalls(() => bus).followDocument(listener);
    stop();
    expect(bus.count()).toBe(0);
    bus.fire('commandStack.changed');
    expect(listener).not.toHaveBeenCalled();
  });
});
