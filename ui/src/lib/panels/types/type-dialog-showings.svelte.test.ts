// The Types panel's type dialog: a showing closed while its type was being signed never closes
// the next showing when that answer arrives.
import { afterEach, beforeAll, expect, test, vi } from 'vitest';
import { flushSync } from 'svelte';
import type { CanvasEditor } from '$lib/canvas/canvas-editor';
import { builtinTypes } from '$lib/types/builtin-types';
import { get } from 'svelte/store';
import { typeRegistry } from '$lib/types/type-registry';
import { loadUserTypes } from '$lib/types/user-type-storage';
import { loadSigningKey, signTypeDefinition } from '../../../../../tools/type-signing.mjs';
import { render } from '../../../../tests/forms/modeler-fixture';
import TypesPanel from './TypesPanel.svelte';

const signing = vi.hoisted(() => ({ answers: [] as ((signature: string) => void)[], sent: [] as Record<string, unknown>[] }));
vi.mock('$lib/types/signing-client', async (original) => ({
  ...(await original<typeof import('$lib/types/signing-client')>()),
  requestTypeSignature: (definition: Record<string, unknown>) =>
    new Promise<string>((answer) => {
      signing.sent.push(definition);
      signing.answers.push(answer);
    })
}));

beforeAll(() => typeRegistry.registerAll(builtinTypes));

let panel: ReturnType<typeof render> | undefined;
afterEach(() => {
  panel?.unmount();
  localStorage.clear();
});

const button = (text: string) => [...document.querySelectorAll('button')].find((b) => b.textContent?.trim() === text)!;
function click(element: HTMLElement) {
  element.click();
  flushSync();
}
function type(selector: string, text: string) {
  const input = document.querySelector<HTMLInputElement>(selector)!;
  input.value = text;
  input.dispatchEvent(new Event('input', { bubbles: true }));
  flushSync();
}
const settle = async () => {
  for (let i = 0; i < 20; i++) await new Promise((done) => setTimeout(done, 0));
  flushSync();
};
const nameBox = () => document.querySelector<HTMLInputElement>('.type-editor input[placeholder="My Custom Type"]');

test('closing a dialog while "Signing type…" shows leaves a new showing open when the answer arrives', async () => {
  panel = render(TypesPanel, { visible: true, editor: {} as CanvasEditor });
  click(button('+ Create type'));
  type('.type-editor input[placeholder="My Custom Type"]', 'First');
  click(button('Create type'));
  expect(button('Signing type…')).toBeDefined();
  click(document.querySelector<HTMLButtonElement>('.type-editor .close')!);
  expect(document.querySelector('.type-editor')).toBeNull();

  click(button('+ Create type'));
  type('.type-editor input[placeholder="My Custom Type"]', 'Second, still typing');
  const [first] = signing.sent;
  signing.answers[0](signTypeDefinition(first, loadSigningKey().key));
  await settle();

  expect(nameBox()?.value).toBe('Second, still typing');
  // The first request still finished: its type is stored and registered.
  expect((loadUserTypes() as { name: string }[]).map((t) => t.name)).toEqual(['First']);
  expect([...get(typeRegistry).types.values()].some((t) => t.name === 'First')).toBe(true);

  // The second showing closes itself when its own answer arrives.
  click(button('Create type'));
  signing.answers[1](signTypeDefinition(signing.sent[1], loadSigningKey().key));
  await settle();
  expect(document.querySelector('.type-editor')).toBeNull();
});
