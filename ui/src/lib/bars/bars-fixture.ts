// Component tests of the bars: a mounted component, real presses and clicks, a registry with the
// built-in types, and an editor whose toolkit services record what they were asked.
import { flushSync, mount, unmount, type Component } from 'svelte';
import { afterEach, vi } from 'vitest';
import { detachedEditor, type CanvasEditor } from '$lib/canvas/canvas-editor';
import { diagramCalls } from '$lib/canvas/diagram-calls';
import { builtinTypes } from '$lib/types/builtin-types';
import { createTypeRegistry, type TypeRegistry } from '$lib/types/type-registry';

/* eslint-disable @typescript-eslint/no-explicit-any */

const mounted: (() => void)[] = [];
afterEach(() => {
  mounted.splice(0).forEach((end) => end());
  document.body.innerHTML = '';
});

export function render<P extends Record<string, any>>(component: Component<P>, props: P): HTMLElement {
  const target = document.createElement('div');
  document.body.append(target);
  const instance = mount(component, { target, props });
  mounted.push(() => unmount(instance));
  flushSync();
  return target;
}

export async function builtinRegistry(): Promise<TypeRegistry> {
  const registry = createTypeRegistry({ storage: null, verify: async () => true });
  await registry.registerAll(builtinTypes);
  return registry;
}

export const typeNamed = (name: string, category = 'workflow') =>
  builtinTypes.find((t) => t.name === name && t.category === category)!;

/** A press as the pointer makes it: it bubbles, can be cancelled, and Svelte's updates follow. */
export function press(element: Element): MouseEvent {
  const event = new MouseEvent('mousedown', { bubbles: true, cancelable: true, button: 0 });
  element.dispatchEvent(event);
  flushSync();
  return event;
}

export function click(element: Element): void {
  (element as HTMLElement).click();
  flushSync();
}

export interface RecordingEditor extends CanvasEditor {
  calls: string[];
  xml: string | null | Error;
  thresholds: number[];
  cleanup(): void;
}

/** Records tool starts, created shapes and create starts; `xml` is what `getXml` yields. */
export function recordingEditor(): RecordingEditor {
  const calls: string[] = [];
  const listeners: (() => void)[] = [];
  const editor: RecordingEditor = {
    calls,
    xml: '<xml/>',
    thresholds: [0, 0, 0, 0],
    cleanup: () => listeners.splice(0).forEach((listener) => listener()),
    ...detachedEditor,
    importXml: async () => ({ imported: true, migrated: false }),
    whyNotShown: async () => null,
    getXml: async () => {
      calls.push('getXml');
      if (editor.xml instanceof Error) throw editor.xml;
      return editor.xml;
    },
    ...diagramCalls((name) => toolkitService(name))
  };
  // The few toolkit services the bars' calls reach, recording what they are asked.
  function toolkitService(name: string) {
    const tool = (method: string) => ({ [method]: (event: Event) => calls.push(`${name}.${method} ${event.type}`) });
    const services: Record<string, any> = {
      handTool: tool('activateHand'),
      lassoTool: tool('activateSelection'),
      spaceTool: tool('activateSelection'),
      globalConnect: tool('start'),
      elementFactory: {
        createShape: (attrs: any) => {
          calls.push(`createShape ${JSON.stringify(attrs)}`);
          return { businessObject: { set: (key: string, value: string) => calls.push(`set ${key}=${value}`) } };
        }
      },
      create: { start: (event: Event) => calls.push(`create.start ${event.type}`) },
      autoScroll: {
        _opts: { get scrollThresholdOut() { return editor.thresholds; } },
        setOptions: ({ scrollThresholdOut }: any) => (editor.thresholds = scrollThresholdOut)
      },
      eventBus: {
        once: (event: string, listener: () => void) => (event === 'drag.cleanup' ? listeners.push(listener) : 0),
        off: (_: string, listener: () => void) => listeners.splice(listeners.indexOf(listener) >>> 0, 1)
      }
    };
    return services[name];
  }
  return editor;
}

export function stubClipboard(write: (text: string) => Promise<void> = async () => {}) {
  const writeText = vi.fn(write);
  Object.defineProperty(navigator, 'clipboard', { configurable: true, value: { writeText } });
  return writeText;
}

/** Lets awaited promises settle and Svelte apply what they changed. */
export async function settle(): Promise<void> {
  for (let i = 0; i < 5; i++) await Promise.resolve();
  flushSync();
}
