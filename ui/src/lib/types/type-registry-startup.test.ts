import { get } from 'svelte/store';
import { beforeAll, describe, expect, test, vi } from 'vitest';
import { MemoryStorage } from '../../../tests/fixtures/memory-storage';
import { makeTestSigner, taskType } from '../../../tests/fixtures/test-signer';
import type { TypeDefinition } from './type-definition';
import { createTypeRegistry } from './type-registry';
import { createTypeRegistryStartup } from './type-registry-startup';
import { loadUserTypes, USER_TYPES_KEY } from './user-type-storage';

let signer: Awaited<ReturnType<typeof makeTestSigner>>;
let builtins: TypeDefinition[];

beforeAll(async () => {
  signer = await makeTestSigner();
  builtins = (await Promise.all([
    signer.sign(taskType({ name: 'Start', bpmnType: 'bpmn:StartEvent', stepType: undefined })),
    signer.sign(taskType({ name: 'Task', stepType: undefined })),
    signer.sign(taskType({ name: 'Image', stepType: 'image' })),
    signer.sign(taskType({ name: 'Context', stepType: 'context' }))
  ])) as TypeDefinition[];
});

function startup(userTypes: unknown[]) {
  const log = { info: vi.fn(), error: vi.fn() };
  const registry = createTypeRegistry({ storage: new MemoryStorage(), verify: signer.verify, log });
  const loader = vi.fn(() => userTypes);
  const init = createTypeRegistryStartup({ registry, builtins, loadUserTypes: loader, log });
  return { registry, log, loader, init };
}

const names = (registry: ReturnType<typeof createTypeRegistry>) => [...get(registry).types.values()].map((t) => t.name);

describe('initTypeRegistry', () => {
  test('with no stored user types only the built-in message is written', async () => {
    const { registry, log, init } = startup([]);
    await init();
    expect(names(registry)).toEqual(['Start', 'Task', 'Image', 'Context']);
    expect(log.info.mock.calls).toEqual([['[TypeRegistry] Loaded 4 built-in types.']]);
    expect(log.error).not.toHaveBeenCalled();
  });

  test('user types come after the built-ins; a rejected one is reported and the count says so', async () => {
    const mine = await Promise.all([signer.sign(taskType({ name: 'Mine', stepType: 'context' })), signer.sign(taskType({ name: 'Other' }))]);
    const forged = { ...(await signer.sign(taskType({ name: 'Forged' }))), icon: '!' };
    const { registry, log, init } = startup([mine[0], forged, mine[1]]);
    await init();

    expect(names(registry)).toEqual(['Start', 'Task', 'Image', 'Context', 'Mine', 'Other']);
    // A user type never displaces a built-in in the lookups.
    expect(registry.getByStepType('context')?.name).toBe('Context');
    expect(log.error.mock.calls).toEqual([
      ['[TypeRegistry] Rejected user type:', `TypeDefinition "Forged" (${forged.id}) has an invalid or missing signature. Type rejected.`]
    ]);
    expect(log.info.mock.calls.at(-1)).toEqual(['[TypeRegistry] Loaded 2/3 user types.']);
  });

  test('a user type that carries a built-in id and a valid signature replaces it in its place', async () => {
    const replacement = await signer.sign({ ...builtins[1], name: 'My Task' });
    const { registry, init } = startup([replacement]);
    await init();
    expect(names(registry)).toEqual(['Start', 'My Task', 'Image', 'Context']);
  });

  test('stored entries that are not definitions are rejected without stopping the start', async () => {
    const { registry, log, init } = startup([null, 7, 'x', { id: 'no-signature' }]);
    await init();
    expect(names(registry)).toHaveLength(4);
    expect(log.error).toHaveBeenCalledTimes(4);
    expect(log.info.mock.calls.at(-1)).toEqual(['[TypeRegistry] Loaded 0/4 user types.']);
  });

  test('a second call in the same page returns at once', async () => {
    const { log, loader, init } = startup([]);
    await init();
    await init();
    expect(log.info).toHaveBeenCalledTimes(1);
    expect(loader).toHaveBeenCalledTimes(1);
  });

  test('a task without a step type, or with an unknown one, falls back to the plain Task', async () => {
    const { registry, init } = startup([]);
    await init();
    for (const stepType of ['', 'no-such-step']) {
      const shown = registry.getByStepType(stepType) ?? registry.getByBpmnTypeAndEvent('bpmn:Task');
      expect(shown?.name).toBe('Task');
    }
  });
});

describe('loadUserTypes', () => {
  test('reads the stored list in order', () => {
    const storage = new MemoryStorage({ [USER_TYPES_KEY]: '[{"id":"a"},{"id":"b"}]' });
    expect(loadUserTypes(storage)).toEqual([{ id: 'a' }, { id: 'b' }]);
  });

  test.each([
    ['missing', undefined, false],
    ['not JSON', '[{"id":', true],
    ['not a list', '{"id":"a"}', true]
  ])('%s gives an empty list', (_name, text, backedUp) => {
    const storage = new MemoryStorage(text === undefined ? {} : { [USER_TYPES_KEY]: text });
    expect(loadUserTypes(storage)).toEqual([]);
    expect(storage.items.get(`${USER_TYPES_KEY}-backup`)).toBe(backedUp ? text : undefined);
  });

  test('a storage that refuses access gives an empty list', () => {
    const storage = new MemoryStorage({ [USER_TYPES_KEY]: '[]' });
    storage.refuseReads = true;
    expect(loadUserTypes(storage)).toEqual([]);
    expect(loadUserTypes(null)).toEqual([]);
  });
});
